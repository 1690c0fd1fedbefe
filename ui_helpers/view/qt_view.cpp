/*
 * Puts Qt widgets behind the toolkit-neutral view interfaces. QtWindow finds a child widget by
 * object name and index and wraps it in a QtControl, which it keeps so that the same lookup
 * returns the same object while the widget lives. A QtControl casts its widget to the known Qt
 * classes on each call and converts texts on the way in and out, line ends included for the
 * multi-line editors. Widgets may disappear at any time, and calls then give empty or failure
 * values. Run() tries the registered operations first and then the window's own public methods
 * through Qt's meta-object.
 */
#include "ui_helpers/view/qt_view.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "core/base/win1252.h"
#include "ui_helpers/base/ui_text.h"

namespace ui {
namespace {

// Line ends: CR LF in the suite's texts, LF inside the widgets.
QString FromSuite(std::string_view text) {
  QString t = Q(text);
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t;
}

// CR LF is folded to LF first, so that the second step cannot turn an existing pair into CR CR LF:
// "a\r\nb\nc" ends as "a\r\nb\r\nc".
std::string ToSuite(QString t) {
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return S(t);
}

// A view::Colour keeps red in the lowest byte, then green, then blue: 0xFF8000 is red 0, green
// 128, blue 255. The way back drops any transparency.
QColor ToQColor(view::Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
view::Colour FromQColor(const QColor& c) {
  return static_cast<view::Colour>(c.red()) | (static_cast<view::Colour>(c.green()) << 8) |
         (static_cast<view::Colour>(c.blue()) << 16);
}

// One widget seen as a view::Control. The widget is held through a QPointer and not owned, so each
// method has to cope with it being gone.
class QtControl : public view::Control {
 public:
  explicit QtControl(QWidget* w) : w_(w) {}
  QWidget* widget() const { return w_.data(); }

  // The order of the tests matters: radio buttons and check boxes are QAbstractButtons too, so
  // they must be recognised before the general button case, which counts as a Label. The other
  // methods rely on this sorting for caret, colour and checking.
  view::ControlKind Kind() const override {
    QWidget* w = w_.data();
    if (!w) return view::ControlKind::Other;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w))
      return view::ControlKind::TextBox;
    if (auto* c = qobject_cast<QComboBox*>(w))
      return c->isEditable() ? view::ControlKind::EditList : view::ControlKind::FixedList;
    if (qobject_cast<QListWidget*>(w)) return view::ControlKind::FixedList;
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) return view::ControlKind::OptionButton;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractButton*>(w))
      return view::ControlKind::Label;
    return view::ControlKind::Other;
  }

  // An option button's text is its state, "1" or "0", and not its caption. A list without a
  // current item gives an empty text, and a widget of no known class gives its window title.
  std::string Text() const override {
    QWidget* w = w_.data();
    if (!w) return "";
    if (auto* l = qobject_cast<QLineEdit*>(w)) return S(l->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return ToSuite(p->toPlainText());
    if (auto* x = qobject_cast<QTextEdit*>(w)) return ToSuite(x->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(w)) return S(c->currentText());
    if (auto* lw = qobject_cast<QListWidget*>(w))
      return lw->currentItem() ? S(lw->currentItem()->text()) : "";
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w))
      return static_cast<QAbstractButton*>(w)->isChecked() ? "1" : "0";
    if (auto* l = qobject_cast<QLabel*>(w)) return S(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return S(g->title());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return S(b->text());
    return S(w->windowTitle());
  }

  // Accepts what Text() returns for the known classes. Lists that cannot be edited select an
  // existing item, and option buttons take just "1" or "0". On false the widget is unchanged.
  bool SetText(std::string_view text) override {
    QWidget* w = w_.data();
    if (!w) return false;
    if (auto* l = qobject_cast<QLineEdit*>(w)) {
      l->setText(Q(text));
      return true;
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      p->setPlainText(FromSuite(text));
      return true;
    }
    if (auto* x = qobject_cast<QTextEdit*>(w)) {
      x->setPlainText(FromSuite(text));
      return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->isEditable()) {
        c->setEditText(Q(text));
        return true;
      }
      // A text that matches no item leaves the current selection alone.
      const int i = ItemIndex(text);
      if (i < 0) return false;
      c->setCurrentIndex(i);
      return true;
    }
    if (auto* lw = qobject_cast<QListWidget*>(w)) {
      const int i = ItemIndex(text);
      if (i < 0) return false;
      lw->setCurrentRow(i);
      return true;
    }
    if (qobject_cast<QRadioButton*>(w) || qobject_cast<QCheckBox*>(w)) {
      if (text != "1" && text != "0") return false;
      return SetChecked(text == "1");
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
      l->setText(Q(text));
      return true;
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      g->setTitle(Q(text));
      return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      b->setText(Q(text));
      return true;
    }
    return false;
  }

  std::string Tag() const override { return w_ ? S(w_->property("Tag").toString()) : ""; }
  bool SetTag(std::string_view tag) override {
    if (!w_) return false;
    // setProperty() answers false when it stores a dynamic property such as this one, so its
    // result is not used.
    w_->setProperty("Tag", Q(tag));
    return true;
  }
  std::string ToolTip() const override { return w_ ? S(w_->toolTip()) : ""; }
  bool SetToolTip(std::string_view tip) override {
    if (!w_) return false;
    w_->setToolTip(Q(tip));
    return true;
  }

  view::Colour BackColour() const override { return w_ ? FromQColor(w_->palette().color(Role())) : 0; }
  bool SetBackColour(view::Colour colour) override {
    if (!w_) return false;
    QPalette p = w_->palette();
    p.setColor(Role(), ToQColor(colour));
    w_->setPalette(p);
    // Without this many widgets, a QLabel for one, would not paint the new background colour.
    w_->setAutoFillBackground(true);
    return true;
  }

  // The control's own setting, whatever its window's.
  bool Visible() const override { return w_ && !w_->isHidden(); }
  bool SetVisible(bool visible) override {
    if (!w_) return false;
    w_->setVisible(visible);
    return true;
  }
  // This attribute holds the widget's own setting; isEnabled() would also be false when just a
  // parent is disabled.
  bool Enabled() const override { return w_ && !w_->testAttribute(Qt::WA_ForceDisabled); }
  bool SetEnabled(bool enabled) override {
    if (!w_) return false;
    w_->setEnabled(enabled);
    return true;
  }

  bool SetChecked(bool on) override {
    auto* b = qobject_cast<QAbstractButton*>(w_.data());
    if (!b || Kind() != view::ControlKind::OptionButton) return false;
    if (!on && qobject_cast<QRadioButton*>(b) && b->autoExclusive()) {
      // An exclusive option button cannot be cleared by itself.
      b->setAutoExclusive(false);
      b->setChecked(false);
      // Turned on again so that checking another button of the group clears this one as usual.
      b->setAutoExclusive(true);
      return true;
    }
    b->setChecked(on);
    return true;
  }

  // pos counts characters of Text(), from 0 up to and including its length; anything beyond fails.
  // A deleted widget fails as well, since its kind is Other.
  bool SetCaret(size_t pos) override {
    QWidget* w = w_.data();
    const std::string text = Text();
    if (Kind() != view::ControlKind::TextBox || pos > text.size()) return false;
    // Position in the widget: a CR LF is one character there.
    int q = 0;
    // Counts all characters before pos except an LF that follows a CR. In "ab\r\ncd" position 4,
    // the start of "cd", becomes 3; position 3, between CR and LF, becomes 3 too.
    for (size_t i = 0; i < pos; ++i)
      if (!(text[i] == '\n' && i > 0 && text[i - 1] == '\r')) ++q;
    if (auto* l = qobject_cast<QLineEdit*>(w)) {
      l->setCursorPosition(q);
      return true;
    }
    QTextCursor c;
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      // textCursor() returns a copy, so the moved cursor has to be set back on the editor to take
      // effect.
      c = p->textCursor();
      c.setPosition(q);
      p->setTextCursor(c);
    } else if (auto* x = qobject_cast<QTextEdit*>(w)) {
      c = x->textCursor();
      c.setPosition(q);
      x->setTextCursor(c);
    }
    return true;
  }

  std::vector<std::string> Items() const override {
    std::vector<std::string> out;
    if (auto* c = qobject_cast<QComboBox*>(w_.data()))
      for (int i = 0; i < c->count(); ++i) out.push_back(S(c->itemText(i)));
    if (auto* l = qobject_cast<QListWidget*>(w_.data()))
      for (int i = 0; i < l->count(); ++i) out.push_back(S(l->item(i)->text()));
    return out;
  }
  bool ClearItems() override {
    if (auto* c = qobject_cast<QComboBox*>(w_.data())) {
      c->clear();
      return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w_.data())) {
      l->clear();
      return true;
    }
    return false;
  }
  // Returns the item's index as found after the insertion, because a sorted list may not put it
  // last. For a combo box the text is searched for, so one already present gives the earlier
  // index. Widgets without items return -1.
  int AddItem(std::string_view item) override {
    if (auto* c = qobject_cast<QComboBox*>(w_.data())) {
      c->addItem(Q(item));
      return c->findText(Q(item), Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    if (auto* l = qobject_cast<QListWidget*>(w_.data())) {
      auto* it = new QListWidgetItem(Q(item));
      // The list widget takes ownership of the item.
      l->addItem(it);
      return l->row(it);
    }
    return -1;
  }
  int SelectedIndex() const override {
    if (auto* c = qobject_cast<QComboBox*>(w_.data())) return c->currentIndex();
    if (auto* l = qobject_cast<QListWidget*>(w_.data())) return l->currentRow();
    return -1;
  }
  // -1 means no selection. A widget without items passes the range check with -1 alone and still
  // ends in false.
  bool SetSelectedIndex(int index) override {
    const int n = static_cast<int>(Items().size());
    if (index < -1 || index >= n) return false;
    if (auto* c = qobject_cast<QComboBox*>(w_.data())) {
      c->setCurrentIndex(index);
      return true;
    }
    if (auto* l = qobject_cast<QListWidget*>(w_.data())) {
      l->setCurrentRow(index);
      // Row -1 unsets the current item; clearing the selection as well leaves no row highlighted.
      if (index < 0) l->clearSelection();
      return true;
    }
    return false;
  }

 private:
  // Qt paints the inside of fields and lists with Base and other widgets with Window, so reading
  // and setting the colour must pick the same role here.
  QPalette::ColorRole Role() const {
    switch (Kind()) {
      case view::ControlKind::TextBox:
      case view::ControlKind::FixedList:
      case view::ControlKind::EditList:
        return QPalette::Base;
      default:
        return QPalette::Window;
    }
  }
  // The item of that text: exact first, then without regard to case.
  int ItemIndex(std::string_view text) const {
    // Two passes, so that an exact match wins over an earlier one that differs in case: among
    // "abc" and "ABC", the text "ABC" gives 1, not 0.
    const auto items = Items();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == text) return static_cast<int>(i);
    for (size_t i = 0; i < items.size(); ++i)
      if (win1252::EqualsNoCase(items[i], text)) return static_cast<int>(i);
    return -1;
  }

  QPointer<QWidget> w_;
};

// The parameter types Run() can fill from its whole-number arguments; a method with any other type
// is passed over.
bool IsWholeNumberType(int id) {
  return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::Long ||
         id == QMetaType::Short || id == QMetaType::Bool || id == QMetaType::UInt;
}

}  // namespace

std::unique_ptr<view::Control> MakeControl(QWidget* widget) { return std::make_unique<QtControl>(widget); }

QtWindow::QtWindow(QWidget* window) : window_(window) {}
QtWindow::~QtWindow() = default;

std::string QtWindow::Name() const { return window_ ? S(window_->objectName()) : ""; }

// A negative index takes the first widget of that name. Otherwise the widget's "Index" property
// must match, and failing that the name with the number is tried: "cmd" with 2 looks for "cmd_2".
// The window owns the returned control.
view::Control* QtWindow::Find(std::string_view name, int index) {
  if (!window_ || name.empty()) return nullptr;
  const QString qname = Q(name);
  QWidget* found = nullptr;
  for (QWidget* w : window_->findChildren<QWidget*>(qname)) {
    const QVariant i = w->property("Index");
    if (index < 0 || (i.isValid() && i.toInt() == index)) {
      found = w;
      break;
    }
  }
  if (!found && index >= 0)
    found = window_->findChild<QWidget*>(qname + QLatin1Char('_') + QString::number(index));
  if (!found) return nullptr;
  // The same control object while the widget lives, so callers may keep it.
  auto& slot = controls_[{std::string(name), index}];
  // A control whose widget was deleted reports null here and is replaced by one for the widget
  // found now, which ends the life of the old control object.
  if (!slot || static_cast<QtControl*>(slot.get())->widget() != found) slot = MakeControl(found);
  return slot.get();
}

// A name registered again replaces the earlier operation.
void QtWindow::AddOperation(const std::string& name, Operation op) { operations_[name] = std::move(op); }

// Registered operations take precedence and receive the arguments unchecked. Otherwise the first
// public method that fits by name, parameter count and whole-number types is called. False means
// that nothing was run.
bool QtWindow::Run(std::string_view operation, const std::vector<long long>& args) {
  if (!window_) return false;
  if (auto it = operations_.find(std::string(operation)); it != operations_.end()) {
    it->second(args);
    return true;
  }
  // The invoke() call below passes four argument slots.
  if (args.size() > 4) return false;
  const QMetaObject* mo = window_->metaObject();
  const QByteArray wanted(operation.data(), static_cast<qsizetype>(operation.size()));
  // methodCount() includes inherited methods, which come before the window class's own, so an
  // inherited one that fits is chosen first.
  for (int m = 0; m < mo->methodCount(); ++m) {
    const QMetaMethod method = mo->method(m);
    if (method.name() != wanted || method.parameterCount() != static_cast<int>(args.size())) continue;
    if (method.access() != QMetaMethod::Public) continue;
    bool ok = true;
    for (int p = 0; p < method.parameterCount(); ++p) ok = ok && IsWholeNumberType(method.parameterType(p));
    if (!ok) continue;
    // Each argument converted to the parameter's own type.
    std::vector<QVariant> values;
    for (int p = 0; p < method.parameterCount(); ++p) {
      QVariant v = QVariant::fromValue<qlonglong>(args[p]);
      v.convert(QMetaType(method.parameterType(p)));
      values.push_back(v);
    }
    // These arguments just point into values, so they are filled after the vector has stopped
    // growing; a reallocation would leave them dangling. Slots not filled stay empty and are
    // ignored by invoke().
    QGenericArgument a[4];
    for (size_t p = 0; p < values.size(); ++p)
      a[p] = QGenericArgument(values[p].typeName(), values[p].constData());
    // The direct connection runs the method before invoke() returns, while values is still alive.
    // A return value of the method is dropped.
    return method.invoke(window_.data(), Qt::DirectConnection, a[0], a[1], a[2], a[3]);
  }
  return false;
}

}  // namespace ui
