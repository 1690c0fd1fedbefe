// Which keys only change a modifier or a lock: by the toolkit's key, and by
// the X keysym where the toolkit has no key of its own for it; the keys
// beside them in the keysym table, and every key that types or acts, are
// no such keys.  Then the rule installed with the other input rules: such
// a key, pressed and let go into a text box, a list, an open drop-down
// list or a button, through the window as the platform sends it or to the
// widget itself, reaches no widget and changes nothing, while the keys it
// comes with type, select and press as before.
#include "ui_helpers/input_rules/lone_modifier_keys.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <vector>

#include "test_support/gui/keyboard_focus.h"
#include "ui_helpers/input_rules/alt_keys_type_nothing.h"
#include "ui_helpers/input_rules/date_calendar_keys.h"
#include "ui_helpers/input_rules/enter_on_buttons.h"
#include "ui_helpers/input_rules/own_window_keys.h"

namespace {

struct KeyCase {
  const char* what;
  int key;
  quint32 keysym;  // 0: none given, as the offscreen platform sends keys
  const char* text;
  Qt::KeyboardModifiers mods;
  bool lone;
};

const KeyCase kCases[] = {
    // By the toolkit's key.
    {"Shift", Qt::Key_Shift, 0xffe1, "", Qt::NoModifier, true},
    {"Shift again, held", Qt::Key_Shift, 0xffe2, "", Qt::ShiftModifier, true},
    {"Ctrl", Qt::Key_Control, 0xffe3, "", Qt::NoModifier, true},
    {"Alt", Qt::Key_Alt, 0xffe9, "", Qt::NoModifier, true},
    {"AltGr (ISO_Level3_Shift)", Qt::Key_AltGr, 0xfe03, "", Qt::NoModifier, true},
    {"Meta", Qt::Key_Meta, 0xffe7, "", Qt::NoModifier, true},
    {"Super", Qt::Key_Super_L, 0xffeb, "", Qt::NoModifier, true},
    {"Super right", Qt::Key_Super_R, 0, "", Qt::NoModifier, true},
    {"Hyper", Qt::Key_Hyper_L, 0, "", Qt::NoModifier, true},
    {"Caps Lock", Qt::Key_CapsLock, 0xffe5, "", Qt::NoModifier, true},
    {"Num Lock", Qt::Key_NumLock, 0xff7f, "", Qt::NoModifier, true},
    {"Num Lock, no keysym", Qt::Key_NumLock, 0, "", Qt::NoModifier, true},
    {"Num Lock, Windows' own key", Qt::Key_NumLock, 0x90, "", Qt::NoModifier, true},
    {"Scroll Lock", Qt::Key_ScrollLock, 0xff14, "", Qt::NoModifier, true},
    {"Compose", Qt::Key_Multi_key, 0xff20, "", Qt::NoModifier, true},
    {"Mode switch", Qt::Key_Mode_switch, 0xff7e, "", Qt::NoModifier, true},
    {"Kana Lock", Qt::Key_Kana_Lock, 0, "", Qt::NoModifier, true},
    {"Eisu toggle", Qt::Key_Eisu_toggle, 0, "", Qt::NoModifier, true},
    // By the keysym alone: keys the toolkit gives no key of their own.
    {"ISO_Level5_Shift", 0, 0xfe11, "", Qt::NoModifier, true},
    {"ISO_Level5_Lock", Qt::Key_unknown, 0xfe13, "", Qt::NoModifier, true},
    {"ISO_Level3_Latch", 0, 0xfe04, "", Qt::NoModifier, true},
    {"ISO_Lock", 0, 0xfe01, "", Qt::NoModifier, true},
    {"ISO_Next_Group", 0, 0xfe08, "", Qt::NoModifier, true},
    {"ISO_Last_Group_Lock", 0, 0xfe0f, "", Qt::NoModifier, true},
    {"Shift_Lock", 0, 0xffe6, "", Qt::NoModifier, true},
    {"Hyper_R", 0, 0xffee, "", Qt::NoModifier, true},
    // Beside them in the keysym table, and keys that act.
    {"ISO_Left_Tab", Qt::Key_Backtab, 0xfe20, "", Qt::ShiftModifier, false},
    {"dead acute", Qt::Key_Dead_Acute, 0xfe51, "", Qt::NoModifier, false},
    {"Pause", Qt::Key_Pause, 0xff13, "", Qt::NoModifier, false},
    {"Sys_Req", Qt::Key_SysReq, 0xff15, "", Qt::NoModifier, false},
    {"Codeinput", Qt::Key_Codeinput, 0xff37, "", Qt::NoModifier, false},
    {"KP_Space", 0, 0xff80, "", Qt::NoModifier, false},
    {"keysym before Shift_L", 0, 0xffe0, "", Qt::NoModifier, false},
    {"keysym after Hyper_R", 0, 0xffef, "", Qt::NoModifier, false},
    {"keysym before ISO_Lock", 0, 0xfe00, "", Qt::NoModifier, false},
    {"keysym after ISO_Level5_Lock", 0, 0xfe14, "", Qt::NoModifier, false},
    {"Delete", Qt::Key_Delete, 0xffff, "", Qt::NoModifier, false},
    {"Escape", Qt::Key_Escape, 0xff1b, "\x1b", Qt::NoModifier, false},
    {"Enter", Qt::Key_Return, 0xff0d, "\r", Qt::NoModifier, false},
    {"keypad Enter", Qt::Key_Enter, 0xff8d, "\r", Qt::KeypadModifier, false},
    {"Down", Qt::Key_Down, 0xff54, "", Qt::NoModifier, false},
    {"keypad Down (Num Lock off)", Qt::Key_Down, 0xff99, "", Qt::KeypadModifier, false},
    {"F4", Qt::Key_F4, 0xffc1, "", Qt::NoModifier, false},
    {"Menu", Qt::Key_Menu, 0xff67, "", Qt::NoModifier, false},
    {"Windows' Shift (VK_SHIFT) on a letter", Qt::Key_A, 0x10, "a", Qt::NoModifier, false},
    {"a digit", Qt::Key_1, 0x31, "1", Qt::NoModifier, false},
    {"keypad digit (Num Lock on)", Qt::Key_1, 0xffb1, "1", Qt::KeypadModifier, false},
    {"colon with Shift", Qt::Key_Colon, 0x3a, ":", Qt::ShiftModifier, false},
    {"at sign with AltGr", Qt::Key_At, 0x40, "@", Qt::GroupSwitchModifier, false},
    // A key that types a sign is a key of its own, whatever its keysym says.
    {"a sign on a modifier's keysym", Qt::Key_Shift, 0xffe1, "x", Qt::NoModifier, false},
};

TEST(LoneModifierKeys, AKeyOnlyChangesAModifierOrLockByWhatItIs) {
  for (const KeyCase& c : kCases) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      const QKeyEvent key(type, c.key, c.mods, 0, c.keysym, 0, QString::fromLatin1(c.text));
      EXPECT_EQ(ui::OnlyChangesAModifierOrLock(&key), c.lone)
          << c.what << (type == QEvent::KeyPress ? " pressed" : " let go");
    }
  }
  EXPECT_FALSE(ui::OnlyChangesAModifierOrLock(nullptr));
}

// Every key event a widget gets, by an event filter of its own (asked
// after the application's).
class KeyLog : public QObject {
 public:
  explicit KeyLog(QWidget* w) { w->installEventFilter(this); }
  std::string got;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
      got += o->objectName().toStdString() + " " + std::to_string(static_cast<QKeyEvent*>(e)->key()) + "; ";
    return false;
  }
};

// The lone keys as the X server gives them: the toolkit's key and the
// keysym; the level-five shift has no key of the toolkit's.
const struct {
  const char* what;
  int key;
  quint32 keysym;
} kLoneKeys[] = {
    {"Shift", Qt::Key_Shift, 0xffe1},       {"Ctrl", Qt::Key_Control, 0xffe3},
    {"Alt", Qt::Key_Alt, 0xffe9},           {"AltGr", Qt::Key_AltGr, 0xfe03},
    {"Super", Qt::Key_Super_L, 0xffeb},     {"Caps Lock", Qt::Key_CapsLock, 0xffe5},
    {"Num Lock", Qt::Key_NumLock, 0xff7f},  {"Scroll Lock", Qt::Key_ScrollLock, 0xff14},
    {"Compose", Qt::Key_Multi_key, 0xff20}, {"ISO_Level5_Shift", 0, 0xfe11},
};

class LoneModifierRule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As the programs have them: this rule installed after the others.
    ui::UseEnterOnButtons();
    ui::UseOwnWindowKeys();
    ui::UseAltKeysTypeNothing();
    ui::UseDateCalendarKeys();
    ui::UseModifierAndLockKeysAsNoKeys();
  }
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window_);
    text_ = new QLineEdit("abcdef", &window_);
    list_ = new QListWidget(&window_);
    list_->addItems({"uno", "dos", "tres"});
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    combo_ = new QComboBox(&window_);
    combo_->addItems({"Gasto", "Cobro", "Servicio"});
    button_ = new QPushButton("&Buscar", &window_);
    QObject::connect(button_, &QPushButton::clicked, [this] { ++clicks_; });
    for (QWidget* w : std::vector<QWidget*>{text_, list_, combo_, button_}) layout->addWidget(w);
    text_->setObjectName("text");
    list_->setObjectName("list");
    combo_->setObjectName("combo");
    button_->setObjectName("button");
    window_.show();
    QApplication::setActiveWindow(&window_);
    QApplication::processEvents();
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  }
  // What the user sees of the window, focus and open list included.
  std::string State() const {
    std::string out =
        "focus " + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                                : std::string("none"));
    out += ", text " + text_->text().toStdString() + " cursor " + std::to_string(text_->cursorPosition()) +
           " selected " + text_->selectedText().toStdString();
    out += ", row " + std::to_string(list_->currentRow()) + " selected";
    for (const QListWidgetItem* i : list_->selectedItems()) out += " " + i->text().toStdString();
    out += ", combo " + std::to_string(combo_->currentIndex()) +
           (combo_->view()->isVisible() ? " open" : " closed");
    out += ", clicks " + std::to_string(clicks_);
    return out;
  }

  QWidget window_;
  QLineEdit* text_ = nullptr;
  QListWidget* list_ = nullptr;
  QComboBox* combo_ = nullptr;
  QPushButton* button_ = nullptr;
  int clicks_ = 0;
};

TEST_F(LoneModifierRule, ALoneModifierOrLockReachesNoWidgetAndChangesNothing) {
  std::vector<std::unique_ptr<KeyLog>> logs;
  for (QWidget* w : std::vector<QWidget*>{text_, list_, combo_, button_, combo_->view()})
    logs.push_back(std::make_unique<KeyLog>(w));
  const auto prepare = [&](QWidget* w) {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
    text_->setSelection(2, 2);
    list_->setCurrentRow(1);
    ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(w));
    if (w == combo_) {
      combo_->showPopup();
      ASSERT_TRUE(combo_->view()->isVisible());
    }
  };
  for (QWidget* w : std::vector<QWidget*>{text_, list_, combo_, button_}) {
    for (const auto& k : kLoneKeys) {
      for (const bool throughWindow : {true, false}) {
        SCOPED_TRACE(std::string(k.what) + " in " + w->objectName().toStdString() +
                     (throughWindow ? " through the window" : " sent to the widget"));
        ASSERT_NO_FATAL_FAILURE(prepare(w));
        const std::string before = State();
        // Where the keys go: the open list's view, else the focused widget.
        QWidget* to = QApplication::activePopupWidget() ? combo_->view() : w;
        if (throughWindow && k.key) {
          // As the platform hands it to the program, through its window.
          QWindow* window = to->window()->windowHandle();
          QTest::sendKeyEvent(QTest::Press, window, Qt::Key(k.key), QString(), Qt::NoModifier);
          QTest::sendKeyEvent(QTest::Release, window, Qt::Key(k.key), QString(), Qt::NoModifier);
        } else {
          for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, k.key, Qt::NoModifier, 0, k.keysym, 0, QString());
            QApplication::sendEvent(to, &key);
          }
        }
        QApplication::processEvents();
        EXPECT_EQ(State(), before);
        for (const auto& l : logs) {
          EXPECT_EQ(l->got, "");
          l->got.clear();
        }
      }
    }
  }
}

// The state a modifier sets comes with the keys it is held for: Shift
// types a capital, AltGr's sign is typed, Shift with the arrows selects,
// Alt with a control's letter presses it; and the toolkit's own record of
// the keyboard's modifiers follows the keys.
TEST_F(LoneModifierRule, TheKeysAModifierComesWithStillTypeSelectAndPress) {
  ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(text_));
  text_->end(false);
  QWindow* window = window_.windowHandle();
  QTest::keyClick(window, 'G', Qt::ShiftModifier);
  QTest::keyClick(text_, '@', Qt::GroupSwitchModifier);
  EXPECT_EQ(text_->text().toStdString(), "abcdefG@");
  QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(window, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(text_->selectedText().toStdString(), "G@");

  QTest::sendKeyEvent(QTest::Press, window, Qt::Key_Shift, QString(), Qt::ShiftModifier);
  EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::ShiftModifier);
  QTest::sendKeyEvent(QTest::Release, window, Qt::Key_Shift, QString(), Qt::NoModifier);
  EXPECT_EQ(QGuiApplication::keyboardModifiers(), Qt::NoModifier);

  ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(list_));
  list_->setCurrentRow(0);
  QTest::keyClick(window, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(list_->selectedItems().size(), 2);

  ASSERT_NO_FATAL_FAILURE(testing_support::FocusShown(text_));
  QTest::keyClick(window, Qt::Key_B, Qt::AltModifier);
  // The button's key clicks it as a click of the pointer shows.
  EXPECT_TRUE(QTest::qWaitFor([&] { return clicks_ == 1; }));
  EXPECT_EQ(text_->text().toStdString(), "abcdefG@") << "Alt with a control's letter typed it";
}

}  // namespace
