#pragma once
// The one error policy of window code: no exception escapes into the event
// loop, and no failure goes without a trace.  A window action that fails
// writes its failure through App_Log and tells the user in the Spanish
// message box; an unload or tray step that must go on writes the line only.
#include <exception>
#include <string_view>
#include <utility>

class QWidget;

namespace ui {

namespace window_action_detail {
// The failure's text is what() of an AddsError or a standard exception,
// "Error desconocido" for anything else.
void ShowFailure(QWidget* owner, std::string_view action, std::string_view messagePrefix,
                 const std::exception_ptr& failure);
void LogFailure(std::string_view step, const std::exception_ptr& failure);
}  // namespace window_action_detail

// Runs `body`, a window action.  A failure is written to the program's log
// ("action", its text) and shown as messagePrefix + its text in a critical
// box with an Ok button.  True when the body ran to its end.
template <class F>
bool RunWindowAction(QWidget* owner, std::string_view action, F&& body, std::string_view messagePrefix = {}) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (...) {
    window_action_detail::ShowFailure(owner, action, messagePrefix, std::current_exception());
    return false;
  }
}

// Runs `body`, a step that the window goes on without when it fails (an
// unload, the tray, a timer tick).  A failure is written to the program's
// log ("step", its text) and nothing is shown.  The line is written without
// processing events, so destructors and close handlers may call it.  True
// when the body ran to its end.
template <class F>
bool BestEffort(std::string_view step, F&& body) {
  try {
    std::forward<F>(body)();
    return true;
  } catch (...) {
    window_action_detail::LogFailure(step, std::current_exception());
    return false;
  }
}

}  // namespace ui
