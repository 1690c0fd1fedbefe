/*
 * Moves the X input focus to another process's window, or to its topmost box, when Check() finds
 * that the keys belong there. Each check that gets as far as listing the boxes compares them with
 * the remembered set to notice a new one. An application-wide event filter records clicks in the
 * host's window, which hold the focus back until the program has it again or opens a box.
 */
#include "apps/reports_admin/program_focus.h"

#include <QApplication>
#include <QWidget>
#include <vector>

#include "ui_helpers/x11/x11_windows.h"

ProgramFocus::ProgramFocus(QWidget* host, pid_t pid, std::uint32_t window)
    : QObject(host), host_(host), pid_(pid), window_(window) {
  qApp->installEventFilter(this);
}

ProgramFocus::~ProgramFocus() { qApp->removeEventFilter(this); }

bool ProgramFocus::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() &&
      static_cast<QWidget*>(o)->window() == host_->window())
    hostChosen_ = true;
  return false;
}

bool ProgramFocus::OursHave(std::uint32_t focus) const {
  if (focus == 0 || focus == x11::Root()) return true;  // no window has the keys
  // Calling winId() on a widget without a native window would create one, hence the test for
  // WA_WState_Created first.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->testAttribute(Qt::WA_WState_Created) &&
        x11::Inside(focus, static_cast<x11::Window>(w->winId())))
      return true;
  return false;
}

void ProgramFocus::Check() {
  if (!x11::Available() || !x11::Exists(window_)) return;
  // A box of our own, and a click on its way, are left alone.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != host_->window()) return;
  if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
  // The program's boxes, the topmost first.
  std::vector<x11::Window> shown;
  bool opened = false;
  for (x11::Window w : x11::TopLevels()) {
    if (w == window_ || !x11::Viewable(w) || x11::OverrideRedirect(w) || x11::OwnerPid(w) != pid_) continue;
    shown.push_back(w);
    // Must run before boxes_ is replaced: with {A} remembered and A and B shown, B sets `opened`.
    opened = opened || !boxes_.count(w);
  }
  boxes_ = std::set<std::uint32_t>(shown.begin(), shown.end());
  const x11::Window focus = x11::InputFocus();
  bool inBox = false;
  for (x11::Window b : shown) inBox = inBox || x11::Inside(focus, b);
  const x11::Window target = shown.empty() ? window_ : shown.front();
  if (opened && !inBox) {
    // A box that has just opened asks for the user.
    hostChosen_ = false;
    x11::Focus(target);
    return;
  }
  if (inBox || x11::Inside(focus, window_)) {
    hostChosen_ = false;
    return;
  }
  // Focus in some other application's window makes OursHave false, so it is not taken from there.
  if (hostChosen_ || !OursHave(focus)) return;
  x11::Focus(target);
}
