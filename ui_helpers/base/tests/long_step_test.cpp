// The guard of long steps on the offscreen platform: the user's input that
// arrives while a step pumps events is dropped, whatever its kind, while
// paints and timers go on; a question the step asks is answered; input is
// served again once the step ends.
#include "ui_helpers/base/long_step.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>

#include "test_support/gui/message_box_keys.h"
#include "ui_helpers/base/message_box.h"

namespace {

// A window as the programs have: a text box, a button with a mnemonic, a
// list to choose from, and a box that counts its paints.
class Form : public QWidget {
 public:
  Form() {
    auto* l = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    button = new QPushButton("&Buscar", this);
    combo = new QComboBox(this);
    combo->addItems({"uno", "dos", "tres"});
    l->addWidget(edit);
    l->addWidget(button);
    l->addWidget(combo);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    resize(300, 200);
    show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    QApplication::setActiveWindow(this);
    edit->setFocus();
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    ++menus;
    e->accept();
  }
  void paintEvent(QPaintEvent* e) override {
    ++paints;
    QWidget::paintEvent(e);
  }
  QLineEdit* edit;
  QPushButton* button;
  QComboBox* combo;
  int clicks = 0;
  int menus = 0;
  int paints = 0;
};

// The window's events served for a while, as a step's pumps serve them
// (a mnemonic presses its button on a timer).
void Pump() { QTest::qWait(200); }

struct Input {
  const char* what;
  std::function<void(Form&)> send;
  std::function<bool(const Form&)> served;
};

const Input kInputs[] = {
    {"typing", [](Form& f) { QTest::keyClicks(f.edit, "abc"); },
     [](const Form& f) { return !f.edit->text().isEmpty(); }},
    {"a key on the focused button",
     [](Form& f) {
       f.button->setFocus();
       QTest::keyClick(f.button, Qt::Key_Space);
     },
     [](const Form& f) { return f.clicks > 0; }},
    {"a click", [](Form& f) { QTest::mouseClick(f.button, Qt::LeftButton); },
     [](const Form& f) { return f.clicks > 0; }},
    {"the button's mnemonic", [](Form& f) { QTest::keyClick(f.edit, Qt::Key_B, Qt::AltModifier); },
     [](const Form& f) { return f.clicks > 0; }},
    {"the wheel over the list",
     [](Form& f) {
       const QPointF at(f.combo->rect().center());
       QWheelEvent wheel(at, f.combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
       QApplication::sendEvent(f.combo, &wheel);
     },
     [](const Form& f) { return f.combo->currentIndex() != 0; }},
    {"a context menu",
     [](Form& f) {
       QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), f.mapToGlobal(QPoint(5, 5)));
       QApplication::sendEvent(&f, &menu);
     },
     [](const Form& f) { return f.menus > 0; }},
};

}  // namespace

TEST(LongStep, InputOfEveryKindIsDroppedWhileTheStepPumpsAndServedAfterIt) {
  for (const Input& in : kInputs) {
    SCOPED_TRACE(in.what);
    Form f;
    {
      ui::LongStep step;
      EXPECT_TRUE(ui::LongStep::Running());
      in.send(f);
      Pump();
      EXPECT_FALSE(in.served(f));
    }
    EXPECT_FALSE(ui::LongStep::Running());
    // Dropped, not held back: nothing comes after the step either.
    Pump();
    EXPECT_FALSE(in.served(f));
    f.edit->setFocus();
    in.send(f);
    Pump();
    EXPECT_TRUE(in.served(f));
  }
}

TEST(LongStep, PaintsTimersAndTheProgramsOwnChangesGoOn) {
  Form f;
  ui::LongStep step;
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  const int paints = f.paints;
  f.update();
  // The step itself may change its windows and close them.
  f.edit->setText("del programa");
  for (int i = 0; i < 50 && (!fired || f.paints == paints); ++i) {
    Pump();
    QTest::qWait(10);
  }
  EXPECT_TRUE(fired);
  EXPECT_GT(f.paints, paints);
  EXPECT_EQ(f.edit->text(), "del programa");
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(f.isVisible());
}

TEST(LongStep, AQuestionOfTheStepIsAnsweredAWindowOpenBeforeItIsNot) {
  Form f;
  // A modal window that was open when the step began is one of the
  // windows the step must keep the user from.
  QDialog before(&f);
  auto* beforeEdit = new QLineEdit(&before);
  before.setModal(true);
  before.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&before));
  {
    ui::LongStep step;
    QTest::keyClicks(beforeEdit, "x");
    Pump();
    EXPECT_TRUE(beforeEdit->text().isEmpty());
    // The step's own question takes the key that answers it.
    const auto boxes = testing_support::KeyOnBoxesOf(
        [&] { EXPECT_EQ(ui::MessageBox(&f, "Seguir", ui::MsgButtons::YesNo), ui::MsgResult::Yes); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].pressed, ui::MsgResult::Yes);
  }
  QTest::keyClicks(beforeEdit, "x");
  EXPECT_EQ(beforeEdit->text(), "x");
}

TEST(LongStep, StepsNestAndInputWaitsForTheOutermostToEnd) {
  Form f;
  auto outer = std::make_unique<ui::LongStep>();
  {
    ui::LongStep inner;
    QTest::mouseClick(f.button, Qt::LeftButton);
  }
  EXPECT_TRUE(ui::LongStep::Running());
  QTest::mouseClick(f.button, Qt::LeftButton);
  Pump();
  EXPECT_EQ(f.clicks, 0);
  outer.reset();
  EXPECT_FALSE(ui::LongStep::Running());
  QTest::mouseClick(f.button, Qt::LeftButton);
  EXPECT_EQ(f.clicks, 1);
}
