#include "ui_helpers/input_rules/focus_back.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "ui_helpers/input_rules/app_event_filter.h"
#include "ui_helpers/x11/x11_windows.h"

namespace ui {
namespace {

bool TakesFocusBack(const QWidget* w) {
  switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

bool CanTakeTheKeys(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb") && x11::Available(); }

x11::Window XWindowOf(QWidget* w) { return static_cast<x11::Window>(w->winId()); }

// A modal window shown, the window that held the keys as it opened and the
// control that had them there.
struct Opener {
  QPointer<QWidget> modal;
  QPointer<QWidget> window;
  QPointer<QWidget> control;
};

class FocusBack : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow()) return false;
    switch (e->type()) {
      case QEvent::Show:
        if (TakesFocusBack(w)) Watch(w);
        if (w->isModal() && TakesFocusBack(w)) Opened(w);
        break;
      case QEvent::WindowUnblocked:
        Unblocked(w);
        break;
      case QEvent::WindowDeactivate:
        // The toolkit takes the focus from a window as it hides it, before
        // the window hears of its hiding (or after, on some platforms).
        if (TakesFocusBack(w) && w->isHidden()) leaving_ = w;
        break;
      case QEvent::Hide:
        if (TakesFocusBack(w)) Hidden(w);
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // On X11 the window is asked, as it leaves the screen, whether the X
  // server gives it the keys.
  void Watch(QWidget* w) {
    if (leaving_ == w) leaving_ = nullptr;
    if (!OnX()) return;
    if (QWindow* handle = w->windowHandle())
      connect(handle, &QWindow::visibleChanged, this, &FocusBack::VisibleChanged, Qt::UniqueConnection);
  }

  // A window is being hidden, still on the screen: once it is gone the X
  // server hands its keys to nobody.  The server may have given them to it
  // before the toolkit has read the events that say so (they wait in the
  // queue on a busy machine), and the toolkit then takes its opener for the
  // active window still: the window had the keys all the same.
  void VisibleChanged(bool visible) {
    auto* handle = qobject_cast<QWindow*>(sender());
    if (visible || !handle || !handle->handle()) return;
    const auto focus = x11::InputFocus();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowHandle() == handle && TakesFocusBack(w) && x11::Inside(focus, XWindowOf(w))) leaving_ = w;
  }

  // The window of ours that holds the keys.  On X11 the X server says: the
  // toolkit hears of a change of focus only once it reads the events that
  // say so, and until then takes no window, or the one before, for the
  // active one.
  static QWidget* KeyHolder() {
    if (OnX()) {
      const x11::Window focus = x11::InputFocus();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && TakesFocusBack(w) && x11::Inside(focus, XWindowOf(w))) return w;
    }
    return QApplication::activeWindow();
  }

  // A modal window opens over the window that holds the keys: the toolkit
  // has not moved them yet.
  void Opened(QWidget* modal) {
    Forget(modal);
    QWidget* active = KeyHolder();
    if (!active || active == modal) return;
    openers_.push_back({modal, active, active->focusWidget()});
  }

  const Opener* OpenerOf(const QWidget* modal) const {
    for (const Opener& o : openers_)
      if (o.modal == modal) return &o;
    return nullptr;
  }

  bool HadTheKeys(QWidget* w) const { return leaving_ == w || QApplication::activeWindow() == w; }

  // A modal window that is being hidden frees the windows it held.  Its
  // opener takes the keys now, while the modal window is still on the
  // screen: once it is gone, the X server hands the keys to nobody and a
  // window manager hands them to a window of its choosing (openbox never
  // to a tool window), whatever the program asks for meanwhile.  With the
  // keys elsewhere before it goes, neither steps in.
  void Unblocked(QWidget* w) {
    for (const Opener& o : openers_) {
      if (!o.modal || !o.modal->isHidden() || o.window != w || !HadTheKeys(o.modal)) continue;
      // Another modal window still in front keeps them.
      QWidget* front = QApplication::activeModalWidget();
      if (!CanTakeTheKeys(w) || (front && front != w && front != o.modal)) return;
      if (OnX()) x11::Focus(XWindowOf(w));
      return;
    }
  }

  // The window that takes the keys after `closing`: the window it was
  // opened from, else its owner's window, or the modal window in front of
  // either; none when none is there to take it.
  QWidget* NextHolder(QWidget* closing) {
    QWidget* owner = nullptr;
    if (const Opener* o = OpenerOf(closing); o && CanTakeTheKeys(o->window))
      owner = o->window;
    else if (QWidget* parent = closing->parentWidget())
      owner = parent->window();
    if (!owner) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != closing && modal != owner && modal->isVisible())
      owner = modal;
    if (!CanTakeTheKeys(owner) || owner == closing) return nullptr;
    return owner;
  }

  void Hidden(QWidget* w) {
    const bool hadFocus = HadTheKeys(w);
    leaving_ = nullptr;
    if (hadFocus) {
      if (QWidget* next = NextHolder(w)) {
        next->activateWindow();
        // Without a window manager nobody else moves the X focus, and the
        // server passes over the toolkit's request, stamped with the time of
        // the last event the toolkit read, when the focus has moved since
        // (at the request of another client, or of ours above).
        if (OnX() && !x11::WindowManagerRuns()) x11::Focus(XWindowOf(next));
        // The control that had the keys gets them back, unless the window
        // gave them to another meanwhile.
        const Opener* o = OpenerOf(w);
        if (o && o->window == next && !next->focusWidget() && o->control && o->control->isVisible() &&
            o->control->isEnabled())
          o->control->setFocus(Qt::ActiveWindowFocusReason);
      }
    }
    Forget(w);
  }

  // Forgets where `modal` was opened from, and the windows gone since.
  void Forget(const QWidget* modal) {
    openers_.erase(std::remove_if(openers_.begin(), openers_.end(),
                                  [&](const Opener& o) { return !o.modal || !o.window || o.modal == modal; }),
                   openers_.end());
  }

  // The window that lost the focus because it is being hidden.
  QPointer<QWidget> leaving_;
  std::vector<Opener> openers_;
};

}  // namespace

void UseFocusBackToOwner() { InstallApplicationFilter<FocusBack>(); }

}  // namespace ui
