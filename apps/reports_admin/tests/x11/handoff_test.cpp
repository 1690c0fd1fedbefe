// The whole hand-off under Xvfb: a search, the summary list, a program of
// the Cias folder started with the list's name and shown inside PicForm,
// "&Cerrar" closing it, and the list file gone when Pellamar ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateEdit>
#include <QListWidget>
#include <QTimer>
#include <fstream>

#include "apps/reports_admin/wn_diskette_cia.h"
#include "apps/reports_admin/wn_principal_list.h"
#include "core/files/os_file.h"
#include "suite_data/suite_config.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/base/message_box.h"
#include "ui_helpers/x11/x11_windows.h"

extern bool g_noXServer;

namespace {

class HandOffTest : public TempDirTest {};

TEST_F(HandOffTest, ProgramStartsWithTheListNameIsShownInsideAndClosed) {
  if (g_noXServer) GTEST_SKIP() << "Xvfb is not installed";
  Chdir();
  ModOstrevo::SetProgramFolder(dir_.string());
  std::ofstream(Path("Travesol.ini"), std::ios::binary) << "[General]\r\nAcceso por usuarios=NO\r\n";
  std::filesystem::create_directories(Path("Cias"));
  std::filesystem::copy_file(CIA_STANDIN, Path("Cias/ToCalvaro"));
  ::chmod(Path("Cias/ToCalvaro").c_str(), 0755);

  ui::MessageScript script;
  auto w = std::make_unique<wnPrincipalList>();
  ASSERT_TRUE(w->Start());
  w->cmdBuscar_Click();
  ASSERT_TRUE(w->WriteSummaryList());
  const std::string listName = w->TmpFileUnique;

  auto owned = std::make_unique<wnDisketteCia>(w.get(), listName);
  wnDisketteCia& d = *owned;
  ASSERT_TRUE(d.Load());
  auto* list = d.findChild<QListWidget*>("ListaCompanias");
  ASSERT_EQ(list->count(), 1);
  list->setCurrentRow(0);
  d.show();

  std::string tagWhileShown;
  QTimer watch;
  int ticks = 0;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    ++ticks;
    if (!d.PicFormTag().empty() && tagWhileShown.empty()) {
      tagWhileShown = d.PicFormTag();
      d.cmdSalir_Click();  // "&Cerrar": asks the program to close
    } else if (ticks > 150) {
      d.cmdSalir_Click();  // never shown: stop the wait all the same
    }
  });
  watch.start(100);
  d.cmdIniciar_Click();  // returns when the program has ended
  watch.stop();

  EXPECT_EQ(tagWhileShown, "ToCalvaro");
  EXPECT_TRUE(d.PicFormTag().empty());
  std::string args;
  ASSERT_EQ(osfile::ReadAll(Path("Cias/standin_args.txt"), args), osfile::ReadStatus::Ok);
  // The program was started with the file-size signal at its default,
  // although this one catches it.
  EXPECT_EQ(args, listName + "\nfound\ndefault\n");
  EXPECT_TRUE(script.shown().empty());

  owned.reset();
  w.reset();  // the window unloads
  EXPECT_FALSE(std::filesystem::exists(Path("Cias/" + listName)));
}

}  // namespace
