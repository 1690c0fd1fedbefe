/*
 * Turns a caught exception into one text, then logs it and shows it, or only logs it without
 * serving events.
 */
#include "ui_helpers/base/window_action.h"

#include <string>

#include "core/system/adds_system.h"
#include "ui_helpers/base/message_box.h"

namespace ui::window_action_detail {

namespace {

// `failure` must not be null, as it never is when taken from current_exception() inside a handler.
// The text is returned as a copy, so it outlives the exception.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {  // AddsError among them
    return e.what();
  } catch (...) {
    return "Error desconocido";
  }
}

}  // namespace

void ShowFailure(QWidget* owner, std::string_view action, std::string_view messagePrefix,
                 const std::exception_ptr& failure) {
  const std::string text = FailureText(failure);
  // Logged before the box opens, so the line does not wait for the user's answer.
  AddsSystem::App_Log(action, text);
  ui::MessageBox(owner, std::string(messagePrefix) + text, MsgButtons::Ok, MsgIcon::Critical);
}

void LogFailure(std::string_view step, const std::exception_ptr& failure) {
  AddsSystem::App_LogWithoutEvents(step, FailureText(failure));
}

}  // namespace ui::window_action_detail
