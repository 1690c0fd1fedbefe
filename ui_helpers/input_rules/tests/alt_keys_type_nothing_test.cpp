// Alt with a key that presses no control, sent as the platform sends the
// user's keys (the shortcuts of the window asked first): every kind of box
// keeps what it holds, the window's Alt keys still press their controls,
// and AltGr, the desktop's keys and an open menu's letters are left alone.
#include "ui_helpers/input_rules/alt_keys_type_nothing.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <string>
#include <vector>

#include "test_support/gui/keyboard_focus.h"

namespace {

class AltKeysTypeNothingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ui::UseAltKeysTypeNothing(); }

  // Shown, active, with the focus on `w`.
  static void Focus(QWidget* w) { testing_support::FocusShown(w); }

  // A key pressed and let go with the sign it types.
  static void Type(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods) {
    QTest::sendKeyEvent(QTest::Click, w, key, text, mods);
    QApplication::processEvents();
  }
};

// What a box shows.
QString Shown(QWidget* w) {
  if (auto* l = qobject_cast<QLineEdit*>(w)) return l->text();
  if (auto* t = qobject_cast<QTextEdit*>(w)) return t->toPlainText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return {};
}

TEST_F(AltKeysTypeNothingTest, EveryKindOfBoxKeepsWhatItHolds) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* text = new QLineEdit("734", &window);
  auto* password = new QLineEdit("clave", &window);
  password->setEchoMode(QLineEdit::Password);
  auto* rich = new QTextEdit(&window);
  rich->setPlainText("llamar");
  auto* plain = new QPlainTextEdit("llamar", &window);
  auto* number = new QSpinBox(&window);
  number->setRange(0, 1000);
  number->setValue(12);
  auto* price = new QDoubleSpinBox(&window);
  price->setValue(0);
  auto* date = new QDateEdit(QDate(2024, 1, 31), &window);
  auto* edited = new QComboBox(&window);
  edited->setEditable(true);
  edited->addItems({"Grua", "Zona"});
  auto* list = new QComboBox(&window);
  list->addItems({"Grua", "Zona", "5 Norte", "Ruta 1"});
  // The sign a box takes without Alt: a digit in a number or date box.
  const struct {
    QWidget* box;
    Qt::Key key;
    const char* sign;
  } boxes[] = {{text, Qt::Key_Z, "z"},  {password, Qt::Key_Z, "z"}, {rich, Qt::Key_Z, "z"},
               {plain, Qt::Key_Z, "z"}, {number, Qt::Key_5, "5"},   {price, Qt::Key_5, "5"},
               {date, Qt::Key_5, "5"},  {edited, Qt::Key_Z, "z"},   {list, Qt::Key_Z, "z"}};
  for (const auto& b : boxes) layout->addWidget(b.box);
  // Alt with a letter, a capital, a digit, a blank, a Spanish letter; and
  // with the Windows key held too.
  const struct {
    Qt::Key key;
    const char* sign;
    Qt::KeyboardModifiers mods;
  } keys[] = {{Qt::Key_Z, "z", Qt::AltModifier},
              {Qt::Key_Z, "Z", Qt::AltModifier | Qt::ShiftModifier},
              {Qt::Key_5, "5", Qt::AltModifier},
              {Qt::Key_R, "r", Qt::AltModifier},
              {Qt::Key_Space, " ", Qt::AltModifier},
              {Qt::Key_Ntilde, "ñ", Qt::AltModifier},
              {Qt::Key_Q, "q", Qt::AltModifier | Qt::MetaModifier},
              {Qt::Key_5, "5", Qt::AltModifier | Qt::KeypadModifier}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box->metaObject()->className());
    ASSERT_NO_FATAL_FAILURE(Focus(b.box));
    const QString before = Shown(b.box);
    for (const auto& k : keys) {
      Type(b.box, k.key, QString::fromUtf8(k.sign), k.mods);
      EXPECT_EQ(Shown(b.box).toStdString(), before.toStdString()) << "under Alt+" << k.sign;
    }
    // The same box takes the sign without Alt.
    Type(b.box, b.key, QString::fromUtf8(b.sign), Qt::NoModifier);
    EXPECT_NE(Shown(b.box).toStdString(), before.toStdString()) << b.sign << " without Alt";
  }
}

TEST_F(AltKeysTypeNothingTest, TheWindowsAltKeysStillPressTheirControls) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* box = new QLineEdit("734", &window);
  auto* grabar = new QPushButton("&Grabar", &window);
  auto* salir = new QPushButton("&Salir", &window);
  layout->addWidget(box);
  layout->addWidget(grabar);
  layout->addWidget(salir);
  int saved = 0, left = 0, shortcut = 0, action = 0;
  QObject::connect(grabar, &QPushButton::clicked, [&] { ++saved; });
  QObject::connect(salir, &QPushButton::clicked, [&] { ++left; });
  auto* x = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_X), &window);
  QObject::connect(x, &QShortcut::activated, [&] { ++shortcut; });
  auto* k = new QAction(&window);
  k->setShortcut(QKeySequence(Qt::ALT | Qt::Key_K));
  window.addAction(k);
  QObject::connect(k, &QAction::triggered, [&] { ++action; });

  const struct {
    Qt::Key key;
    const char* sign;
    std::function<bool()> pressed;
  } cases[] = {{Qt::Key_G, "g", [&] { return saved == 1; }},
               {Qt::Key_S, "s", [&] { return left == 1; }},
               {Qt::Key_X, "x", [&] { return shortcut == 1; }},
               {Qt::Key_K, "k", [&] { return action == 1; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sign);
    saved = left = shortcut = action = 0;
    ASSERT_NO_FATAL_FAILURE(Focus(box));
    Type(box, c.key, QString::fromUtf8(c.sign), Qt::AltModifier);
    // A button's press runs out on a timer.
    EXPECT_TRUE(QTest::qWaitFor(c.pressed, 2000));
    EXPECT_EQ(box->text(), "734");
  }

  // "&Grabar" hidden, or shown but disabled: its letter presses nothing
  // and types nothing.
  for (bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "hidden" : "disabled");
    grabar->setVisible(!hide);
    grabar->setEnabled(hide);
    saved = 0;
    ASSERT_NO_FATAL_FAILURE(Focus(box));
    Type(box, Qt::Key_G, "g", Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(box->text(), "734");
  }
}

TEST_F(AltKeysTypeNothingTest, AltGrAndTheDesktopsKeysAreLeftAlone) {
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  auto* box = new QLineEdit(&window);
  layout->addWidget(box);
  // AltGr as the X server gives it (a level shift, reported as no modifier
  // or as the group switch) and as Windows gives it (Ctrl+Alt).
  const struct {
    Qt::Key key;
    const char* sign;
    Qt::KeyboardModifiers mods;
  } altGr[] = {{Qt::Key_At, "@", Qt::NoModifier},
               {Qt::Key_NumberSign, "#", Qt::GroupSwitchModifier},
               {Qt::Key_E, "€", Qt::GroupSwitchModifier},
               {Qt::Key_BracketLeft, "[", Qt::ControlModifier | Qt::AltModifier},
               {Qt::Key_BracketRight, "]", Qt::ControlModifier | Qt::AltModifier},
               {Qt::Key_E, "€", Qt::ControlModifier | Qt::AltModifier}};
  ASSERT_NO_FATAL_FAILURE(Focus(box));
  for (const auto& k : altGr) Type(box, k.key, QString::fromUtf8(k.sign), k.mods);
  EXPECT_EQ(box->text().toStdString(), "@#€[]€");

  // Keys that type no sign reach the widget as before.
  std::vector<int> reached;
  struct Seen : QObject {
    std::vector<int>* keys;
    bool eventFilter(QObject*, QEvent* e) override {
      // The Alt key itself aside.
      if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() != Qt::Key_Alt)
        keys->push_back(static_cast<QKeyEvent*>(e)->key());
      return false;
    }
  } seen;
  seen.keys = &reached;
  box->installEventFilter(&seen);
  for (Qt::Key key : {Qt::Key_F4, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Backspace})
    Type(box, key, QString(), Qt::AltModifier);
  box->removeEventFilter(&seen);
  EXPECT_EQ(reached, (std::vector<int>{Qt::Key_F4, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Backspace}));
}

TEST_F(AltKeysTypeNothingTest, AnOpenMenuTakesAltWithItsItemsLetter) {
  QWidget window;
  window.show();
  QApplication::setActiveWindow(&window);
  QMenu menu(&window);
  int restored = 0;
  menu.addAction(QStringLiteral("&Restaurar"), [&] { ++restored; });
  menu.addAction(QStringLiteral("&Mover"), [] {});
  menu.popup(QPoint(10, 10));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  Type(&menu, Qt::Key_R, "r", Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return restored == 1; }, 2000));
  EXPECT_FALSE(menu.isVisible());
}

}  // namespace
