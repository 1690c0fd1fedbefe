// Widgets behind the view interface: line and text edits are text boxes,
// combo boxes lists (fixed unless editable), list widgets fixed lists,
// radio buttons option buttons, labels, frames and buttons captions.
#include "apps/reports_admin/widget_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>

#include "ui_helpers/ui_text.h"

using ui::Q;
using ui::S;

namespace {

// Lets code that knows only the view interface read and write Qt widgets as texts, indexes and
// colours. WidgetView finds a child by object name and index, wraps it in a WidgetControl and
// keeps that wrapper for later lookups, so callers get pointers the view owns. Calls that depend
// on the widget's type try casts in turn, and a widget that fits none yields an empty result, -1
// or false. A wrapper doesn't own its widget: once that is destroyed, calls on it end in such
// neutral results too.
class WidgetControl : public view::Control {
 public:
  explicit WidgetControl(QWidget* w) : w_(w) {}

  view::ControlKind Kind() const override {
    // Tested before the labels below, because a radio button is also a QAbstractButton and would
    // otherwise come out as Label.
    if (qobject_cast<QRadioButton*>(w_)) return view::ControlKind::OptionButton;
    if (qobject_cast<QLineEdit*>(w_) || qobject_cast<QPlainTextEdit*>(w_)) return view::ControlKind::TextBox;
    if (auto* c = qobject_cast<QComboBox*>(w_))
      return c->isEditable() ? view::ControlKind::EditList : view::ControlKind::FixedList;
    if (qobject_cast<QListWidget*>(w_)) return view::ControlKind::FixedList;
    if (qobject_cast<QLabel*>(w_) || qobject_cast<QGroupBox*>(w_) || qobject_cast<QAbstractButton*>(w_))
      return view::ControlKind::Label;
    return view::ControlKind::Other;
  }

  std::string Text() const override {
    if (!w_) return {};
    // A radio button gives its state, not its caption, so this has to come before the
    // QAbstractButton case.
    if (auto* r = qobject_cast<QRadioButton*>(w_)) return r->isChecked() ? "1" : "0";
    if (auto* e = qobject_cast<QLineEdit*>(w_)) return S(e->text());
    // Qt separates lines with a bare "\n"; callers get "\r\n", and SetText turns it back.
    if (auto* e = qobject_cast<QPlainTextEdit*>(w_)) return S(e->toPlainText().replace("\n", "\r\n"));
    if (auto* c = qobject_cast<QComboBox*>(w_)) return S(c->currentText());
    if (auto* l = qobject_cast<QListWidget*>(w_)) return l->currentItem() ? S(l->currentItem()->text()) : "";
    if (auto* l = qobject_cast<QLabel*>(w_)) return S(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w_)) return S(g->title());
    if (auto* b = qobject_cast<QAbstractButton*>(w_)) return S(b->text());
    return {};
  }

  bool SetText(std::string_view text) override {
    if (!w_) return false;
    const QString t = Q(text);
    // Both "1" and "-1" check the button; any other text, even an empty one, unchecks it.
    if (qobject_cast<QRadioButton*>(w_)) return SetChecked(text == "1" || text == "-1");
    if (auto* e = qobject_cast<QLineEdit*>(w_)) {
      e->setText(t);
      return true;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w_)) {
      QString plain = t;
      e->setPlainText(plain.replace("\r\n", "\n"));
      return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w_)) {
      if (c->isEditable()) {
        c->setEditText(t);
        return true;
      }
      // MatchFixedString alone ignores case, so the flag is added to tell "Ana" from "ana". Of
      // equal items the first is chosen, and a text not in the list leaves the selection as it
      // was.
      const int i = c->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
      if (i < 0) return false;
      c->setCurrentIndex(i);
      return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w_)) {
      const auto found = l->findItems(t, Qt::MatchExactly);
      if (found.isEmpty()) return false;
      l->setCurrentItem(found.first());
      return true;
    }
    if (auto* l = qobject_cast<QLabel*>(w_)) {
      l->setText(t);
      return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w_)) {
      g->setTitle(t);
      return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w_)) {
      b->setText(t);
      return true;
    }
    return false;
  }

  std::string Tag() const override { return w_ ? S(w_->property("Tag").toString()) : ""; }
  bool SetTag(std::string_view tag) override {
    if (!w_) return false;
    w_->setProperty("Tag", Q(tag));
    return true;
  }
  std::string ToolTip() const override { return w_ ? S(w_->toolTip()) : ""; }
  bool SetToolTip(std::string_view tip) override {
    if (!w_) return false;
    w_->setToolTip(Q(tip));
    return true;
  }
  view::Colour BackColour() const override {
    if (!w_) return 0;
    const QColor c = w_->palette().color(QPalette::Base);
    // Red goes in the lowest byte, blue in the third: red 255, green 128, blue 0 gives 255 + 128 *
    // 256 = 33023.
    return static_cast<view::Colour>(c.red() | (c.green() << 8) | (c.blue() << 16));
  }
  bool SetBackColour(view::Colour colour) override {
    if (!w_) return false;
    QPalette p = w_->palette();
    p.setColor(QPalette::Base, QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    w_->setPalette(p);
    return true;
  }
  // Asks whether the widget itself is hidden, so a child not hidden on its own account counts as
  // visible even while its window isn't shown.
  bool Visible() const override { return w_ && !w_->isHidden(); }
  bool SetVisible(bool visible) override {
    if (!w_) return false;
    w_->setVisible(visible);
    return true;
  }
  bool Enabled() const override { return w_ && w_->isEnabled(); }
  bool SetEnabled(bool enabled) override {
    if (!w_) return false;
    w_->setEnabled(enabled);
    return true;
  }
  bool SetChecked(bool on) override {
    auto* r = qobject_cast<QRadioButton*>(w_);
    if (!r) return false;
    // Exclusive groups refuse to switch every button off.
    const bool exclusive = r->autoExclusive();
    r->setAutoExclusive(false);
    r->setChecked(on);
    r->setAutoExclusive(exclusive);
    return true;
  }
  bool SetCaret(size_t pos) override {
    if (auto* e = qobject_cast<QLineEdit*>(w_)) {
      e->setCursorPosition(static_cast<int>(pos));
      return true;
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(w_)) {
      QTextCursor c = e->textCursor();
      // The count includes the closing paragraph mark: "abc" counts 4, so the last valid position
      // is 3, and larger ones are cut to it.
      c.setPosition(std::min<int>(static_cast<int>(pos), e->document()->characterCount() - 1));
      // textCursor() returns a copy, so the caret moves only once it is set back.
      e->setTextCursor(c);
      return true;
    }
    return false;
  }

  std::vector<std::string> Items() const override {
    std::vector<std::string> out;
    if (auto* c = qobject_cast<QComboBox*>(w_))
      for (int i = 0; i < c->count(); ++i) out.push_back(S(c->itemText(i)));
    if (auto* l = qobject_cast<QListWidget*>(w_))
      for (int i = 0; i < l->count(); ++i) out.push_back(S(l->item(i)->text()));
    return out;
  }
  bool ClearItems() override {
    if (auto* c = qobject_cast<QComboBox*>(w_)) {
      c->clear();
      return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w_)) {
      l->clear();
      return true;
    }
    return false;
  }
  int AddItem(std::string_view item) override {
    if (auto* c = qobject_cast<QComboBox*>(w_)) {
      const QString t = Q(item);
      if (c->property("Sorted").toBool()) {
        // Goes past every item that sorts before or equal to the new one, ignoring case: "beto"
        // added to "Ana", "Luis" stops at "Luis" and returns 1. An equal text lands behind those
        // present. The place is right only if the list is already in order.
        int at = 0;
        while (at < c->count() && QString::compare(c->itemText(at), t, Qt::CaseInsensitive) <= 0) ++at;
        c->insertItem(at, t);
        return at;
      }
      c->addItem(t);
      return c->count() - 1;
    }
    if (auto* l = qobject_cast<QListWidget*>(w_)) {
      l->addItem(Q(item));
      return l->count() - 1;
    }
    return -1;
  }
  int SelectedIndex() const override {
    if (auto* c = qobject_cast<QComboBox*>(w_)) return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(w_)) return l->currentRow();
    return -1;
  }
  bool SetSelectedIndex(int index) override {
    if (auto* c = qobject_cast<QComboBox*>(w_)) {
      // -1 is accepted and means no selection.
      if (index < -1 || index >= c->count()) return false;
      c->setCurrentIndex(index);
      return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w_)) {
      if (index < -1 || index >= l->count()) return false;
      l->setCurrentRow(index);
      // Qt keeps the selection apart from the current row, so it is cleared too, lest a row stay
      // highlighted.
      if (index < 0) l->clearSelection();
      return true;
    }
    return false;
  }

 private:
  // Turns null when Qt deletes the widget, which the null checks above rely on.
  QPointer<QWidget> w_;
};

}  // namespace

WidgetView::WidgetView(QWidget* root, std::string name, Runner run)
    : root_(root), name_(std::move(name)), run_(std::move(run)) {}

WidgetView::~WidgetView() = default;

view::Control* WidgetView::Find(std::string_view name, int index) {
  if (!root_) return nullptr;
  const QString wanted = QString::fromStdString(std::string(name));
  for (QWidget* w : root_->findChildren<QWidget*>(wanted)) {
    const QVariant i = w->property("Index");
    // A negative index takes only a widget without an "Index" property; index 2 takes only one
    // whose property is 2, so elements sharing a name are told apart.
    if (index < 0 ? i.isValid() : (!i.isValid() || i.toInt() != index)) continue;
    auto& slot = controls_[w];
    if (!slot) slot = std::make_unique<WidgetControl>(w);
    return slot.get();
  }
  return nullptr;
}

bool WidgetView::Run(std::string_view operation, const std::vector<long long>& args) {
  // Without a runner, every operation reports false.
  return run_ && run_(operation, args);
}
