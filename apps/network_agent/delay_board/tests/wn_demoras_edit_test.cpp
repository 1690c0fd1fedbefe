// Editing on the board with real key presses and clicks: choosing rows,
// stepping, committing, Enter and "A&ctualizar", the focus, adding and
// removing zones.
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "test_support/gui/message_box_keys.h"
#include "test_support/gui/typed_answers.h"
#include "ui_helpers/base/input_box.h"
#include "ui_helpers/base/message_box.h"

namespace {

using RowList = std::vector<std::string>;

class DelayEditTest : public DelayBoardTest {
 protected:
  void SetUp() override {
    DelayBoardTest::SetUp();
    WriteDelays("Norte\t00:30\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n");
  }
  void ShowBoard() {
    Board().show();
    Board().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Board()));
  }
  void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(w, key, mods);
    QCoreApplication::processEvents();
  }
  void ClickRow(int row) {
    QListWidget* l = Board().Lista;
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
  }
};

TEST_F(DelayEditTest, ChoosingARowShowsItsDelay) {
  ShowBoard();
  ClickRow(2);
  EXPECT_EQ(Box(), "23:45");
  EXPECT_EQ(Board().InputDemoraTag(), "2");
  Key(Board().Lista, Qt::Key_Up);
  EXPECT_EQ(Board().Lista->currentRow(), 1);
  EXPECT_EQ(Box(), "00:10");
  EXPECT_EQ(Board().InputDemoraTag(), "1");
}

TEST_F(DelayEditTest, StepsChangeTheBoxOnlyUntilCommitted) {
  ShowBoard();
  Choose(0);
  QListWidget* l = Board().Lista;
  Key(l, Qt::Key_Right);
  Key(l, Qt::Key_Right);
  EXPECT_EQ(Box(), "01:00");
  EXPECT_EQ(l->currentRow(), 0);  // Left and Right do not move in the list
  EXPECT_EQ(Rows()[0], "Norte\t00:30\t\t");
  Key(Board().InputDemora, Qt::Key_Left);
  EXPECT_EQ(Box(), "00:45");
  // Shift with the arrows steps nothing.
  Key(l, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Box(), "00:45");
  Board().cmdMore->click();
  Board().cmdMore->click();
  Board().cmdLess->click();
  EXPECT_EQ(Box(), "01:00");
  EXPECT_EQ(Rows()[0], "Norte\t00:30\t\t");

  // Choosing another row commits the edit to the row it belonged to.
  Key(l, Qt::Key_Down);
  EXPECT_EQ(Rows()[0], "Norte\t01:00\t");
  EXPECT_EQ(Box(), "00:10");
  EXPECT_EQ(Board().InputDemoraTag(), "1");
}

TEST_F(DelayEditTest, StepUpFromTheLastQuarterWrapsToMidnight) {
  ShowBoard();
  Choose(2);
  Key(Board().Lista, Qt::Key_Right);
  EXPECT_EQ(Box(), "00:00");
}

TEST_F(DelayEditTest, ClickingTheChosenRowAgainCommitsItsEdit) {
  ShowBoard();
  ClickRow(1);
  Board().cmdMore->click();
  ClickRow(1);
  EXPECT_EQ(Rows()[1], "Mecanica\t00:25\t");
  EXPECT_EQ(Box(), "00:25");
}

TEST_F(DelayEditTest, EnterCommitsSavesAndHides) {
  ShowBoard();
  Choose(1);
  Key(Board().Lista, Qt::Key_Right);
  Key(Board().InputDemora, Qt::Key_Return);
  EXPECT_FALSE(Board().isVisible());
  EXPECT_EQ(ReadDelays(), "Norte\t00:30\t\r\nMecanica\t00:25\t\r\nGrua\t23:45\t\r\n");
  // The box keeps its text and its row.
  EXPECT_EQ(Box(), "00:25");
  EXPECT_EQ(Board().InputDemoraTag(), "1");
  EXPECT_EQ(Board().LastScan, now_);

  // Enter on the list (the keypad's as well) does the same.
  ShowBoard();
  Key(Board().Lista, Qt::Key_Right);
  Key(Board().Lista, Qt::Key_Enter);
  EXPECT_FALSE(Board().isVisible());
  EXPECT_EQ(ReadDelays(), "Norte\t00:30\t\r\nMecanica\t00:40\t\r\nGrua\t23:45\t\r\n");
}

TEST_F(DelayEditTest, ActualizarSavesThePendingEditAsEnterDoes) {
  // A delay stepped with the button or the keys, or typed, and then
  // "A&ctualizar" clicked with the mouse.
  struct Case {
    const char* name;
    std::function<void(wnDemoras&)> edit;
    const char* box;
    const char* saved;
  } cases[] = {
      {"button", [](wnDemoras& b) { b.cmdMore->click(); }, "00:45",
       "Norte\t00:45\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n"},
      {"keys",
       [](wnDemoras& b) {
         QTest::keyClick(b.Lista, Qt::Key_Right);
         QTest::keyClick(b.Lista, Qt::Key_Right);
       },
       "01:00", "Norte\t01:00\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n"},
      {"typed",
       [](wnDemoras& b) {
         b.InputDemora->setFocus();
         QCoreApplication::processEvents();
         QTest::keyClicks(b.InputDemora, "2:00");
       },
       "2:00", "Norte\t2:00\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteDelays("Norte\t00:30\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n");
    Reload();
    ShowBoard();
    Choose(0);
    c.edit(Board());
    QCoreApplication::processEvents();
    QTest::mouseClick(Board().cmdEnviar, Qt::LeftButton);
    EXPECT_FALSE(Board().isVisible());
    EXPECT_EQ(ReadDelays(), c.saved);
    EXPECT_EQ(Rows()[0], std::string("Norte\t") + c.box + "\t");
    // As after Enter, the box keeps its text and its row.
    EXPECT_EQ(Box(), c.box);
    EXPECT_EQ(Board().InputDemoraTag(), "0");
  }
}

TEST_F(DelayEditTest, ActualizarWithoutAChosenRowSavesTheRowsAsTheyAre) {
  ShowBoard();
  Board().cmdMore->click();  // the box belongs to no row
  Board().cmdEnviar->click();
  EXPECT_EQ(ReadDelays(), "Norte\t00:30\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n");
}

TEST_F(DelayEditTest, TypedDelayIsStoredAsTyped) {
  ShowBoard();
  Choose(0);
  QLineEdit* box = Board().InputDemora;
  box->setFocus();
  QCoreApplication::processEvents();
  // The whole text is selected on focus, so typing replaces it; the focus
  // stays in the box while characters are typed.
  QTest::keyClicks(box, "1 hora");
  QCoreApplication::processEvents();
  EXPECT_EQ(Box(), "1 hora");
  EXPECT_EQ(QApplication::focusWidget(), box);
  Key(box, Qt::Key_Return);
  EXPECT_EQ(ReadDelays(), "Norte\t1 hora\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\n");
}

TEST_F(DelayEditTest, AModifierOnItsOwnKeepsTheFocusInTheBox) {
  ShowBoard();
  Choose(0);
  QLineEdit* box = Board().InputDemora;
  box->setFocus();
  QCoreApplication::processEvents();
  // As a Spanish keyboard gives "01:30 @": each sign after the key that
  // shifts it, pressed on its own.
  const struct {
    Qt::Key shift;
    Qt::Key key;
    const char* sign;
    Qt::KeyboardModifiers mods;
  } keys[] = {{Qt::Key_unknown, Qt::Key_0, "0", Qt::NoModifier},
              {Qt::Key_unknown, Qt::Key_1, "1", Qt::NoModifier},
              {Qt::Key_Shift, Qt::Key_Colon, ":", Qt::ShiftModifier},
              {Qt::Key_unknown, Qt::Key_3, "3", Qt::NoModifier},
              {Qt::Key_unknown, Qt::Key_0, "0", Qt::NoModifier},
              {Qt::Key_unknown, Qt::Key_Space, " ", Qt::NoModifier},
              {Qt::Key_AltGr, Qt::Key_At, "@", Qt::NoModifier}};
  for (const auto& k : keys) {
    if (k.shift != Qt::Key_unknown) QTest::sendKeyEvent(QTest::Press, box, k.shift, QString(), k.mods);
    QTest::sendKeyEvent(QTest::Click, box, k.key, QString::fromUtf8(k.sign), k.mods);
    QCoreApplication::processEvents();
    if (k.shift != Qt::Key_unknown) QTest::sendKeyEvent(QTest::Release, box, k.shift, QString(), k.mods);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box) << k.sign;
  }
  EXPECT_EQ(Box(), "01:30 @");
  // Nor any other key that only changes a modifier, a lock or a level,
  // pressed on its own: those the toolkit names, and those known only by
  // their X keysym.
  const struct {
    int key;
    quint32 keysym;
  } lone[] = {{Qt::Key_Control, 0xffe3},
              {Qt::Key_Alt, 0xffe9},
              {Qt::Key_Meta, 0xffe7},
              {Qt::Key_NumLock, 0xff7f},
              {Qt::Key_ScrollLock, 0xff14},
              {Qt::Key_CapsLock, 0xffe5},
              {Qt::Key_Super_L, 0xffeb},
              {Qt::Key_Multi_key, 0xff20},
              {Qt::Key_Mode_switch, 0xff7e},
              {Qt::Key_unknown, 0xfe11},
              {0, 0xfe08},
              {0, 0xffe6}};
  for (const auto& k : lone) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, k.key, Qt::NoModifier, 0, k.keysym, 0, QString());
      QApplication::sendEvent(box, &e);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(QApplication::focusWidget(), box) << std::hex << k.key << " " << k.keysym;
  }
  EXPECT_EQ(Box(), "01:30 @");
}

// Num Lock pressed in the box, then a delay typed on the keypad (the colon
// by Shift+. beside it) and the keypad's Enter: the delay typed is saved.
TEST_F(DelayEditTest, NumLockThenKeypadDigitsTypeTheDelayThatEnterSaves) {
  ShowBoard();
  Choose(1);
  QLineEdit* box = Board().InputDemora;
  box->setFocus();
  QCoreApplication::processEvents();
  QTest::sendKeyEvent(QTest::Click, box, Qt::Key_NumLock, QString(), Qt::NoModifier);
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), box);
  const struct {
    Qt::Key key;
    const char* sign;
    Qt::KeyboardModifiers mods;
  } keys[] = {{Qt::Key_1, "1", Qt::KeypadModifier},
              {Qt::Key_0, "0", Qt::KeypadModifier},
              {Qt::Key_Colon, ":", Qt::ShiftModifier},
              {Qt::Key_4, "4", Qt::KeypadModifier},
              {Qt::Key_5, "5", Qt::KeypadModifier}};
  for (const auto& k : keys) {
    QTest::sendKeyEvent(QTest::Click, box, k.key, QString::fromLatin1(k.sign), k.mods);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box) << k.sign;
  }
  EXPECT_EQ(Box(), "10:45");
  Key(box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_FALSE(Board().isVisible());
  EXPECT_EQ(ReadDelays(), "Norte\t00:30\t\r\nMecanica\t10:45\t\r\nGrua\t23:45\t\r\n");
}

TEST_F(DelayEditTest, KeysThatAreNoTypingSendTheFocusToTheList) {
  ShowBoard();
  Choose(0);
  QLineEdit* box = Board().InputDemora;
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Escape}) {
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    Key(box, key);
    EXPECT_EQ(QApplication::focusWidget(), Board().Lista) << key;
  }
  Board().cmdMore->setFocus();
  Board().cmdMore->click();
  EXPECT_EQ(QApplication::focusWidget(), Board().Lista);
}

TEST_F(DelayEditTest, FocusInTheBoxSelectsItsText) {
  ShowBoard();
  Choose(0);
  QLineEdit* box = Board().InputDemora;
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
  QCoreApplication::processEvents();
  EXPECT_EQ(box->selectedText(), QStringLiteral("00:30"));
}

TEST_F(DelayEditTest, AddedZoneTakesItsNamedSettingOrNoDelay) {
  std::ofstream("registro.cfg", std::ios::binary) << "[Quorvin - Global]\r\nSur=00:40\r\nEste=pronto\r\n";
  ui::InputScript script({"Sur", "Oeste", "Este", "Zona\tNorte"});
  for (int i = 0; i < 4; ++i) Board().cmdListAdd->click();
  ASSERT_EQ(script.shown().size(), 4u);
  EXPECT_EQ(script.shown()[0].title, "Agregar Zona");
  EXPECT_EQ(script.shown()[0].prompt, "Ingrese el nombre de la zona a agregar:");
  EXPECT_EQ(script.shown()[0].def, "");
  const RowList rows = Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[3], "Sur\t00:40\t");
  EXPECT_EQ(rows[4], "Oeste\t--:--\t");
  EXPECT_EQ(rows[5], "Este\t--:--\t");        // a setting without ":" is no delay
  EXPECT_EQ(rows[6], "Zona Norte\t--:--\t");  // a TAB would split the line
  // Adding chooses nothing.
  EXPECT_EQ(Board().InputDemoraTag(), "");
}

TEST_F(DelayEditTest, CancelledOrEmptyNameAddsNothingAndDuplicatesAreAllowed) {
  ui::InputScript script({std::nullopt, std::string(""), std::string("Grua")});
  for (int i = 0; i < 3; ++i) Board().cmdListAdd->click();
  EXPECT_EQ(script.unanswered(), 0);
  const RowList rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], "Grua\t--:--\t");
}

TEST_F(DelayEditTest, RemovingAsksAndDropsThePendingEdit) {
  ShowBoard();
  // Nothing chosen: nothing asked.
  {
    ui::MessageScript script;
    Board().cmdListRemove->click();
    EXPECT_TRUE(script.shown().empty());
  }
  Choose(1);
  Board().cmdMore->click();
  {
    ui::MessageScript script({ui::MsgResult::No});
    Board().cmdListRemove->click();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "Esta seguro de eliminar esta zona?");
    EXPECT_EQ(script.shown()[0].buttons, ui::MsgButtons::YesNo);
    EXPECT_EQ(script.shown()[0].defaultButton, ui::MsgResult::No);
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Board().InputDemoraTag(), "1");
  }
  {
    ui::MessageScript script({ui::MsgResult::Yes});
    Board().cmdListRemove->click();
    EXPECT_EQ(Rows(), (RowList{"Norte\t00:30\t\t", "Grua\t23:45\t\t"}));
    EXPECT_EQ(Board().InputDemoraTag(), "");
    EXPECT_EQ(Board().Lista->currentRow(), -1);
  }
  EXPECT_EQ(QApplication::focusWidget(), Board().Lista);
  // Choosing another row now leaves every delay as it was.
  ClickRow(1);
  EXPECT_EQ(Rows(), (RowList{"Norte\t00:30\t\t", "Grua\t23:45\t\t"}));
  EXPECT_EQ(Box(), "23:45");
  {
    // Enter on the real question keeps the zone.
    const auto boxes = testing_support::KeyOnBoxesOf([&] { Board().cmdListRemove->click(); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].pressed, ui::MsgResult::No);
  }
  EXPECT_EQ(Rows(), (RowList{"Norte\t00:30\t\t", "Grua\t23:45\t\t"}));
}

// A zone or a delay holding a letter that Windows-1252 cannot hold is
// refused, naming it: the zone's box stays up with it, the delay stays in
// its box and its row, and OstrevoDemoras.txt keeps its bytes.
TEST_F(DelayEditTest, AZoneOrDelayTheFileCannotHoldIsRefusedAndNothingIsWritten) {
  ShowBoard();
  const std::string before = ReadDelays();
  const struct {
    const char* typed;  // UTF-8
    const char* named;  // nullptr: added
  } zones[] = {{"\xC5\x81\xC3\xB3"
                "d\xC5\xBA",
                "U+0141"},  // Łódź
               {"Zona \xC5\xA7", "U+0167"},
               {"\xC3\x93rbigo \xE2\x82\xAC", nullptr}};  // Órbigo €
  ui::MessageScript told;
  for (const auto& z : zones) {
    SCOPED_TRACE(z.typed);
    testing_support::TypedAnswers answer({QString::fromUtf8(z.typed)});
    Board().cmdListAdd->click();
    EXPECT_EQ(answer.stayedUp(), std::vector<bool>{z.named != nullptr});
  }
  ASSERT_EQ(told.shown().size(), 2u);
  EXPECT_NE(told.shown()[0].utf8.find("U+0141"), std::string::npos);
  EXPECT_NE(told.shown()[1].utf8.find("U+0167"), std::string::npos);
  EXPECT_EQ(Rows().back(), W("Órbigo €\t--:--\t"));
  EXPECT_EQ(Rows().size(), 4u);
  EXPECT_EQ(ReadDelays(), before);

  // A delay typed with AltGr+l: neither Enter nor another row takes it.
  Choose(0);
  QLineEdit* box = Board().InputDemora;
  box->setText(QString::fromUtf8("00:3\xC5\x82"));
  Key(box, Qt::Key_Return);
  ASSERT_EQ(told.shown().size(), 3u);
  EXPECT_NE(told.shown()[2].utf8.find("\"\xC5\x82\" (U+0142)"), std::string::npos);
  EXPECT_TRUE(Board().isVisible());
  EXPECT_EQ(ReadDelays(), before);
  Key(Board().Lista, Qt::Key_Down);
  QCoreApplication::processEvents();
  ASSERT_EQ(told.shown().size(), 4u);
  EXPECT_EQ(Board().Lista->currentRow(), 0);
  EXPECT_EQ(Board().InputDemoraTag(), "0");
  EXPECT_EQ(box->text(), QString::fromUtf8("00:3\xC5\x82"));
  EXPECT_EQ(Rows()[0], "Norte\t00:30\t\t");
  EXPECT_EQ(ReadDelays(), before);
  // Mended, it is stored as typed.
  box->setText(QString::fromUtf8("00:35 \xC3\xB1"));
  Key(box, Qt::Key_Return);
  EXPECT_EQ(told.shown().size(), 4u);
  EXPECT_EQ(ReadDelays(),
            W("Norte\t00:35 ñ\t\r\nMecanica\t00:10\t\r\nGrua\t23:45\t\r\nÓrbigo €\t--:--\t\r\n"));
}

}  // namespace
