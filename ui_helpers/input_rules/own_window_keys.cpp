#include "ui_helpers/input_rules/own_window_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QRadioButton>
#include <QShortcut>
#include <QShortcutEvent>
#include <QTabBar>
#include <vector>

#include "ui_helpers/input_rules/app_event_filter.h"

namespace ui {
namespace {

// The window whose shortcuts the toolkit grants while `active` is the
// active window besides its own: a tool window's owner.
QWidget* SharingOwner(QWidget* active) {
  if (active->windowType() != Qt::Tool || !active->parentWidget()) return nullptr;
  return active->parentWidget()->window();
}

// The widget that a shortcut's owner stands in, when its shortcut is one of
// a window: a control's own key, or a QShortcut of the window.  None for
// application-wide ones and actions, left to the toolkit.
QWidget* WindowKeyHolder(QObject* owner) {
  if (auto* s = qobject_cast<QShortcut*>(owner))
    return s->context() == Qt::WindowShortcut ? qobject_cast<QWidget*>(s->parent()) : nullptr;
  return qobject_cast<QWidget*>(owner);
}

bool Usable(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

// A control of `window` that `key` reaches: the toolkit's own, or a tab.
struct Target {
  QObject* owner;
  int tab = -1;
};

// The controls of `window` itself (not of windows it owns) that take `key`,
// as the toolkit registers them: a button's shortcut, the mnemonic of a
// label with a buddy, of a frame's title and of a tab, and the window's own
// QShortcuts.
std::vector<Target> TargetsIn(QWidget* window, const QKeySequence& key) {
  std::vector<Target> out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (w->window() != window || !Usable(w)) continue;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      if (b->shortcut() == key) out.push_back({b});
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->buddy() && QKeySequence::mnemonic(l->text()) == key) out.push_back({l});
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      if (QKeySequence::mnemonic(g->title()) == key) out.push_back({g});
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabEnabled(i) && QKeySequence::mnemonic(t->tabText(i)) == key) out.push_back({t, i});
    }
  }
  for (QShortcut* s : window->findChildren<QShortcut*>()) {
    auto* parent = qobject_cast<QWidget*>(s->parent());
    if (s->isEnabled() && s->context() == Qt::WindowShortcut && parent && parent->window() == window &&
        Usable(parent) && s->keys().contains(key))
      out.push_back({s});
  }
  return out;
}

// A frame's key gives the focus to its checked option, else to its first
// control that takes the focus; a frame that holds the focus keeps it.
void FocusInto(QGroupBox* g) {
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus != g && g->isAncestorOf(focus)) return;
  QWidget* first = nullptr;
  for (QWidget* w : g->findChildren<QWidget*>()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(g) || !w->isEnabled()) continue;
    if (auto* r = qobject_cast<QRadioButton*>(w); r && r->isChecked()) {
      first = r;
      break;
    }
    if (!first) first = w;
  }
  if (first) first->setFocus(Qt::ShortcutFocusReason);
}

// What the toolkit does for a control whose key is pressed and is not
// ambiguous.
void Press(const Target& t) {
  if (auto* b = qobject_cast<QAbstractButton*>(t.owner)) {
    b->animateClick();
  } else if (auto* l = qobject_cast<QLabel*>(t.owner)) {
    QWidget* buddy = l->buddy();
    if (buddy->focusPolicy() != Qt::NoFocus) buddy->setFocus(Qt::ShortcutFocusReason);
    if (auto* b = qobject_cast<QAbstractButton*>(buddy))
      b->animateClick();
    else
      l->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  } else if (auto* g = qobject_cast<QGroupBox*>(t.owner)) {
    if (g->isCheckable()) {
      g->setChecked(!g->isChecked());
      emit g->clicked(g->isChecked());
      g->setFocus(Qt::ShortcutFocusReason);
    } else {
      FocusInto(g);
    }
  } else if (auto* tabs = qobject_cast<QTabBar*>(t.owner)) {
    tabs->setCurrentIndex(t.tab);
  } else if (auto* s = qobject_cast<QShortcut*>(t.owner)) {
    emit s->activated();
  }
}

class OwnWindowKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Shortcut) return false;
    auto* se = static_cast<QShortcutEvent*>(e);
    QWidget* active = QApplication::activeWindow();
    QWidget* holder = WindowKeyHolder(o);
    QWidget* owner = active ? SharingOwner(active) : nullptr;
    if (!holder || !owner) return false;
    if (holder->window() == active) {
      // Ambiguous only because the owner's window holds the key too: the
      // control alone in its window takes it as the toolkit gives it.
      if (!se->isAmbiguous() || TargetsIn(active, se->key()).size() != 1) return false;
      QShortcutEvent alone(se->key(), se->shortcutId(), false);
      QCoreApplication::sendEvent(o, &alone);
      return true;
    }
    if (holder->window() != owner) return false;
    // A key of the window beneath: it stays there.  The toolkit may hand
    // an ambiguous key to that window first; the active window's control
    // is then pressed here.
    if (se->isAmbiguous())
      if (const auto own = TargetsIn(active, se->key()); own.size() == 1) Press(own.front());
    return true;
  }
};

}  // namespace

void UseOwnWindowKeys() { InstallApplicationFilter<OwnWindowKeys>(); }

}  // namespace ui
