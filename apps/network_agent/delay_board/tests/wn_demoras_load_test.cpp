// The board as it is loaded: its window and controls, the rows from the
// delays file, the refused close that saves, the saves themselves and the
// program's shared board.
#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "apps/network_agent/delay_board/pin_head.h"
#include "apps/network_agent/delay_board/tests/delay_board_test_support.h"
#include "ui_helpers/forms/form.h"

namespace {

using RowList = std::vector<std::string>;

TEST_F(DelayBoardTest, WindowAndControlsAsLoaded) {
  wnDemoras& b = Board();
  EXPECT_EQ(b.windowTitle(), QStringLiteral("Ostrevo - Demoras"));
  EXPECT_FALSE(b.isVisible());
  EXPECT_FALSE(b.TimerScan->isActive());
  EXPECT_EQ(b.TimerScan->interval(), 10000);
  EXPECT_EQ(b.QueryEvery, 0);
  EXPECT_TRUE(b.LastScan.IsZero());
  EXPECT_EQ(ui::S(b.InputDemora->text()), "00:00");
  // An empty tag means the box belongs to no row yet; once a row is chosen it holds that row's
  // index.
  EXPECT_EQ(b.InputDemoraTag(), "");
  EXPECT_EQ(b.cmdEnviar->text(), QStringLiteral("A&ctualizar"));
  EXPECT_EQ(b.cmdListAdd->text(), QStringLiteral("&Agregar"));
  EXPECT_EQ(b.cmdListRemove->text(), QStringLiteral("&Quitar"));
  EXPECT_TRUE(b.cmdMore->text().isEmpty());
  EXPECT_TRUE(b.cmdLess->text().isEmpty());
  EXPECT_EQ(b.cmdEnviar->toolTip(), QStringLiteral("Envia las demoras al letrero."));
  for (const char* name : {"Lista", "InputDemora", "cmdMore", "cmdLess", "cmdEnviar", "TopMost", "cmdListAdd",
                           "cmdListRemove", "TimerScan"})
    EXPECT_NE(b.findChild<QObject*>(name), nullptr) << name;
  EXPECT_TRUE(b.Lista->font().bold());
  EXPECT_EQ(ui::BorderStyle(&b), 1);
  // 4185 x 1620 twips of client area, fixed.
  EXPECT_EQ(b.width(), static_cast<int>(std::lround(4185 / ui::TwipsPerPixelX())));
  // At 96 dpi a pixel is 15 twips, which makes the client area 279 by 108 pixels.
  EXPECT_EQ(b.height(), static_cast<int>(std::lround(1620 / ui::TwipsPerPixelY())));
  EXPECT_EQ(b.minimumSize(), b.maximumSize());
  // Two columns: zone and delay.
  EXPECT_EQ(b.Lista->property("TabStops").toList().size(), 2);
  // The operator cannot close it from its title bar or menu.
  EXPECT_FALSE(b.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  for (QAction* a : ui::SystemMenu(&b)->actions()) EXPECT_FALSE(a->text().contains("Cerrar"));
}

// Home puts the centre of the window, frame included, a quarter of the way across and down the
// screen. With a screen 1000 pixels wide and a frame of 279, x is floor(250 - 139.5) = 110. Floor
// and truncation differ once the result is negative, as for a window wider than half the screen.
TEST_F(DelayBoardTest, LoadedAtItsHomePosition) {
  wnDemoras& b = Board();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QSize outer = b.frameGeometry().size();
  EXPECT_EQ(b.x(), static_cast<int>(std::floor(screen.width() / 4.0 - outer.width() / 2.0)));
  EXPECT_EQ(b.y(), static_cast<int>(std::floor(screen.height() / 4.0 - outer.height() / 2.0)));
  b.move(5, 5);
  b.MoveToHomePosition();
  EXPECT_EQ(b.x(), static_cast<int>(std::floor(screen.width() / 4.0 - outer.width() / 2.0)));
}

TEST_F(DelayBoardTest, NoFileGivesTheDefaultsAndSavingWritesThem) {
  EXPECT_EQ(Rows(), (RowList{"Mecanica\t00:00\t", "Grua\t00:00\t"}));
  EXPECT_FALSE(DelaysExist());  // loading writes nothing
  EXPECT_TRUE(Board().SaveDelays());
  EXPECT_EQ(ReadDelays(), "Mecanica\t00:00\t\r\nGrua\t00:00\t\r\n");
}

TEST_F(DelayBoardTest, FileRowsInFileOrderThenTheMissingDefault) {
  WriteDelays("grua\t00:45\t\r\nNorte 00:30\r\n");
  // The default Grua is not added because "grua" matches it whatever the case, and the file's
  // spelling stays. A line that already ends in a TAB shows two in its row, the line split at a
  // space only one; both are saved with one.
  EXPECT_EQ(Rows(), (RowList{"grua\t00:45\t\t", "Norte\t00:30\t", "Mecanica\t00:00\t"}));
  // The line with a space is written back with TABs.
  EXPECT_TRUE(Board().SaveDelays());
  EXPECT_EQ(ReadDelays(), "grua\t00:45\t\r\nNorte\t00:30\t\r\nMecanica\t00:00\t\r\n");
}

TEST_F(DelayBoardTest, CloseRequestSavesAndIsRefused) {
  // A board only loaded (hidden, timer off) still saves when the agent ends.
  WriteDelays("Grua\t00:15\t\r\n");
  wnDemoras& b = Board();
  // close() returns false because the request is refused, yet the save has happened by then, with
  // the missing default Mecanica added to the file.
  EXPECT_FALSE(b.close());
  EXPECT_FALSE(b.isVisible());
  EXPECT_EQ(ReadDelays(), "Grua\t00:15\t\r\nMecanica\t00:00\t\r\n");
  EXPECT_EQ(b.LastScan, now_);

  b.show();
  ASSERT_TRUE(b.isVisible());
  EXPECT_FALSE(b.close());
  EXPECT_TRUE(b.isVisible());
  // The window manager's close is refused as well.
  QCloseEvent byUser;
  QApplication::sendEvent(&b, &byUser);
  EXPECT_TRUE(b.isVisible());
}

// SaveDelays() returns whether it wrote, not whether the delays are in the file. An unchanged text
// is skipped while the file is recent, but LastScan moves in either case.
TEST_F(DelayBoardTest, SameTextTwiceWithinThirtyMinutesIsWrittenOnce) {
  wnDemoras& b = Board();
  ASSERT_TRUE(b.SaveDelays());
  // The clock the board reads runs with the file's own write time.
  const DateTime written = DateTime::Now();
  // A serial counts days, so 10.0 / 1440 is ten minutes: inside the half hour, while the 31
  // minutes further down are past it.
  now_ = DateTime(written.serial + 10.0 / 1440);
  EXPECT_FALSE(b.SaveDelays());
  EXPECT_EQ(b.LastScan, now_);  // moves all the same
  now_ = DateTime(written.serial + 31.0 / 1440);
  EXPECT_TRUE(b.SaveDelays());
  EXPECT_EQ(b.LastScan, now_);
}

TEST_F(DelayBoardTest, EveryRowRemovedWritesAnEmptyFileAndTheDefaultsComeBack) {
  WriteDelays("Norte\t00:30\t\r\nMecanica\t00:10\t\r\nGrua\t00:20\t\r\n");
  wnDemoras& b = Board();
  // Clearing the list directly passes by the question that "&Quitar" asks for each zone.
  b.Lista->clear();
  EXPECT_TRUE(b.SaveDelays());
  EXPECT_TRUE(DelaysExist());
  // The file is left in place with no bytes. On the reload it names no zone, so both defaults
  // count as missing and are added.
  EXPECT_EQ(ReadDelays(), "");
  Reload();
  EXPECT_EQ(Rows(), (RowList{"Mecanica\t00:00\t", "Grua\t00:00\t"}));
}

TEST_F(DelayBoardTest, AFileThatCannotBeReadIsNotOverwrittenUnasked) {
  // A folder in the file's place reads as unreadable; so would a locked file.
  std::filesystem::create_directory(DelaysNative());
  wnDemoras& b = Board();
  EXPECT_EQ(Rows(), (RowList{"Mecanica\t00:00\t", "Grua\t00:00\t"}));
  // After a failed load the rows are only the defaults, so neither the close nor a plain
  // SaveDelays() may put them in place of delays that could not be read. LastScan moves even so.
  EXPECT_FALSE(b.close());
  EXPECT_FALSE(b.SaveDelays());
  EXPECT_EQ(b.LastScan, now_);
  EXPECT_TRUE(std::filesystem::is_directory(DelaysNative()));

  // Readable again: what the operator confirms is written.
  std::filesystem::remove(DelaysNative());
  WriteDelays("Sur\t01:00\t\r\n");
  // The board does not read the file again before saving: the click writes the rows it holds, and
  // the Sur line that appeared meanwhile is replaced.
  b.cmdEnviar->click();
  EXPECT_EQ(ReadDelays(), "Mecanica\t00:00\t\r\nGrua\t00:00\t\r\n");
}

TEST_F(DelayBoardTest, StartTimerOnlyWithAnInterval) {
  wnDemoras& b = Board();
  b.StartTimer();
  EXPECT_FALSE(b.TimerScan->isActive());
  b.QueryEvery = -5;
  b.StartTimer();
  EXPECT_FALSE(b.TimerScan->isActive());
  // QueryEvery only decides here whether the timer starts; the tick stays at 10000 ms. The 20 is
  // the number of minutes the tick compares with LastScan.
  b.QueryEvery = 20;
  b.StartTimer();
  EXPECT_TRUE(b.TimerScan->isActive());
  EXPECT_EQ(b.TimerScan->interval(), 10000);
  b.TimerScan->stop();
}

// The whole text must be one integer that fits an int; blanks around it and a sign are accepted.
// So " 45 " gives 45, while "20 min" and "2.5" are refused, as is 99999999999 for its size. A
// negative number is taken too, though StartTimer() then leaves the timer off.
TEST_F(DelayBoardTest, IntervalFromTheSettingsText) {
  wnDemoras& b = Board();
  struct Case {
    const char* text;
    bool taken;
    int value;
  } cases[] = {{"20", true, 20},       {" 45 ", true, 45},       {"+5", true, 5},      {"-3", true, -3},
               {"40000", true, 40000}, {"", false, 0},           {"veinte", false, 0}, {"20 min", false, 0},
               {"2.5", false, 0},      {"99999999999", false, 0}};
  for (const auto& c : cases) {
    // Starting from 0 keeps the value of one case out of the next, as a refused text is expected
    // to show 0.
    b.QueryEvery = 0;
    EXPECT_EQ(b.SetQueryEvery(c.text), c.taken) << c.text;
    EXPECT_EQ(b.QueryEvery, c.value) << c.text;
  }
}

TEST_F(DelayBoardTest, TheTimerDrivesTheTick) {
  wnDemoras& b = Board();
  b.QueryEvery = 20;
  b.StartTimer();
  b.TimerScan->setInterval(1);  // no ten-second wait in a test
  // Waits at most 200 times 5 ms, about a second, and stops once the board shows. LastScan is
  // still zero on a board just loaded, so the first tick finds the delays due.
  for (int i = 0; i < 200 && !b.isVisible(); ++i) QTest::qWait(5);
  EXPECT_TRUE(b.isVisible());
  EXPECT_TRUE(b.TopMost->Pinned());
  b.TimerScan->stop();
}

TEST_F(DelayBoardTest, SharedBoardIsLoadedOnFirstUse) {
  // The shared board outlives a single test, so any earlier one is dropped before its absence is
  // checked. The program folder has to be set before Shared(), which takes no folder, unlike the
  // constructor the fixture uses.
  wnDemoras::ResetShared();
  ModOstrevo::SetProgramFolder(folder_);
  EXPECT_EQ(wnDemoras::SharedIfLoaded(), nullptr);
  wnDemoras& b = wnDemoras::Shared();
  EXPECT_EQ(&wnDemoras::Shared(), &b);
  EXPECT_EQ(wnDemoras::SharedIfLoaded(), &b);
  EXPECT_EQ(b.ProgramFolder(), folder_);
  EXPECT_FALSE(b.isVisible());
  EXPECT_FALSE(b.TimerScan->isActive());
  EXPECT_EQ(b.Rows().size(), 2u);
  // The fixture's TearDown resets only board_, so the shared board has to go here, while its
  // folder still exists.
  wnDemoras::ResetShared();
  EXPECT_EQ(wnDemoras::SharedIfLoaded(), nullptr);
  ModOstrevo::SetProgramFolder("");
}

}  // namespace
