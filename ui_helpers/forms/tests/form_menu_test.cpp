/*
 * Checks the edits made to a window's system menu, the text buffer behind Zentarro_Egg and the
 * error mode set by Win_UnloadAppGPFFix. Menu edits last as long as the window, so tests take a
 * new window wherever they need an untouched menu. Positions count from 0 in the menu as it stands
 * at that moment, so each removal moves the later items up.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QWindow>
#include <filesystem>
#include <fstream>

#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"
#include "ui_helpers/forms/form.h"

namespace {
// Texts come in menu order and as stored, with the ampersand of the shortcut key and the text of
// separators.
QStringList Texts(QMenu* m) {
  QStringList t;
  for (QAction* a : m->actions()) t << a->text();
  return t;
}
}  // namespace

TEST(SystemMenu, RemovingPositionSixDropsCloseAndRefusesTheWindowManagersRequest) {
  QMainWindow w;
  w.show();
  ASSERT_EQ(ui::SystemMenu(&w)->actions().size(), 7);
  EXPECT_TRUE(Adds::Form_RemoveMenu(&w, 6));
  EXPECT_FALSE(Texts(ui::SystemMenu(&w)).join("|").contains("Cerrar"));
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  // Qt hides a shown window when its flags change, so the removal has to show it again after
  // dropping the close button.
  EXPECT_TRUE(w.isVisible());
  // The window manager's close request is refused: see the X11 tests.
  // The program's own close still works.
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
}

TEST(SystemMenu, RemovalByPositionAndItsFailures) {
  QMainWindow w;
  EXPECT_TRUE(Adds::Form_RemoveMenu(&w, 6));
  // Six items left (0..5): position 6 no longer exists.
  EXPECT_FALSE(Adds::Form_RemoveMenu(&w, 6));
  EXPECT_FALSE(Adds::Form_RemoveMenu(&w, -1));
  // Removing another item keeps the close button.
  QMainWindow other;
  EXPECT_TRUE(Adds::Form_RemoveMenu(&other, 0));
  EXPECT_EQ(Texts(ui::SystemMenu(&other)).first(), "&Mover");
  // The mark for a refused close is a dynamic property; a null value means it was never set on
  // this window.
  EXPECT_TRUE(other.property("ostrevoNoClose").isNull());

  // A window without a frame, a control inside a window and a null pointer are refused with false.
  QWidget frameless(nullptr, Qt::FramelessWindowHint);
  EXPECT_FALSE(Adds::Form_RemoveMenu(&frameless, 6));
  QWidget parent;
  QWidget control(&parent);
  EXPECT_FALSE(Adds::Form_RemoveMenu(&control, 6));
  EXPECT_FALSE(Adds::Form_RemoveMenu(nullptr, 6));
}

TEST(SystemMenu, AboutLinesAreAppendedGreyedAfterASeparator) {
  struct Case {
    std::string firm;
    int added;
  } cases[] = {{"", 7}, {"Calvaro", 9}};
  for (const auto& c : cases) {
    QMainWindow w;
    Adds::Form_RemoveMenu(&w, 6);
    // Closing has been removed, so this is 6 and the first added item has index 6.
    const int before = ui::SystemMenu(&w)->actions().size();
    EXPECT_TRUE(Adds::Zentarro_AgregarAboutEnMenu(&w, c.firm));
    const QList<QAction*> all = ui::SystemMenu(&w)->actions();
    // Without a firm 7 items are added; with one, "Para:" and the firm's name make it 9.
    ASSERT_EQ(all.size() - before, c.added) << c.firm;
    EXPECT_TRUE(all[before]->isSeparator());
    EXPECT_EQ(all[before]->text(), " ");
    EXPECT_EQ(all[before + 1]->text(), "   Desarrollado por:");
    for (int i = before + 1; i < all.size(); ++i) EXPECT_FALSE(all[i]->isEnabled()) << i;
    if (!c.firm.empty()) {
      EXPECT_EQ(all[all.size() - 2]->text(), "Para:");
      EXPECT_EQ(all.last()->text(), "   Calvaro");
    }
    // A second call appends the lines again.
    Adds::Zentarro_AgregarAboutEnMenu(&w, c.firm);
    // Nothing is replaced: 6 + 2 * 7 = 20 items without a firm, 6 + 2 * 9 = 24 with one.
    EXPECT_EQ(ui::SystemMenu(&w)->actions().size(), before + 2 * c.added);
  }
  QWidget frameless(nullptr, Qt::FramelessWindowHint);
  EXPECT_TRUE(Adds::Zentarro_AgregarAboutEnMenu(&frameless));
  EXPECT_FALSE(Adds::APP_AcercaDe(&frameless, "a", "b", "c"));
}

// The characters are given first one by one and then in a single string; neither way may open the
// dialog.
TEST(SystemMenu, TheMakersSignOpensNothing) {
  Adds adds;
  QDialog egg;
  for (char ch : std::string("xx7^qq")) adds.Zentarro_Egg(std::string(1, ch), &egg);
  EXPECT_FALSE(egg.isVisible());
  adds.Zentarro_Egg("7^QQ", &egg);
  EXPECT_FALSE(egg.isVisible());
  // The buffer keeps the last ten characters before each append.
  adds.Zentarro_Egg("abcdefghijkl", &egg);
  // The buffer ends in the twelve letters a to l; cut to its last ten it is "cdefghijkl", and the
  // new letter makes eleven.
  adds.Zentarro_Egg("Z", &egg);
  EXPECT_EQ(adds.Zentarro_EggBuffer(), "cdefghijklZ");
}

// The temporary directory becomes the current one, so the marker file is looked for there and not
// where the tests were started.
class CrashBox : public TempDirTest {};

TEST_F(CrashBox, DevelopmentMarkerLeavesTheModeAlone) {
  Chdir();
  std::ofstream(Path("indevelopment.txt")) << "x";
  Adds adds;
  adds.Win_UnloadAppGPFFix();
  // The mode is read through a static call and belongs to the process, not to the object, so this
  // also needs that no earlier test has set it.
  EXPECT_EQ(Adds::Win_ErrorMode(), 0);
  std::filesystem::remove(Path("indevelopment.txt"));
  adds.Win_UnloadAppGPFFix();
  EXPECT_EQ(Adds::Win_ErrorMode(), 2);
}
