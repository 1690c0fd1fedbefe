/*
 * Tests the folder dialog and the component registration through Adds. The dialog tests arm an
 * answer first, because the call under test blocks until its dialog closes. The registration tests
 * load a real library into this process and steer it by environment variables: the entry appends
 * to the marks file, and the tests read that file to learn which entries ran and in what order.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "test_support/gui/folder_dialog_answer.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"

namespace fs = std::filesystem;

namespace {

using DialogAnswer = testing_support::FolderDialogAnswer;

}  // namespace

// The dialog's headers use this name for a namespace, so including one of them here would not
// compile.
class BrowseDialog : public TempDirTest {};

TEST_F(BrowseDialog, OpensAtTheGivenFolderAndGivesTheChosenOne) {
  fs::create_directories(Path("Informes/Enero"));
  DialogAnswer a;
  a.Arm(QString::fromStdString(Path("Informes/Enero")));
  auto r = Adds::Win_BrowseDirectoryDialog(nullptr, "Elija la carpeta", Path("Informes"));
  EXPECT_TRUE(a.seen);
  EXPECT_EQ(a.title, "Elija la carpeta");
  // This dialog opens inside the start folder, whereas BrowseForFolder opens in the one above with
  // it selected.
  EXPECT_EQ(a.openedAt, QString::fromStdString(Path("Informes")));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, Path("Informes/Enero"));
}

TEST_F(BrowseDialog, CancelGivesNoValueAMissingStartFolderOpensElsewhere) {
  DialogAnswer a;
  a.Arm("");
  EXPECT_FALSE(Adds::Win_BrowseDirectoryDialog(nullptr, "x", Path("no-existe")).has_value());
  EXPECT_TRUE(a.seen);
  EXPECT_NE(a.openedAt, QString::fromStdString(Path("no-existe")));
}

class Registrar : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Set before the library is called: its entry runs in this process and reads the variable at
    // that moment.
    setenv("REGISTRAR_MARK", Path("marks.txt").c_str(), 1);
    // A delay inherited from the environment would slow each registration.
    unsetenv("REGISTRAR_SLEEP_MS");
  }
  void TearDown() override {
    unsetenv("REGISTRAR_MARK");
    unsetenv("REGISTRAR_SLEEP_MS");
    TempDirTest::TearDown();
  }
  std::string Marks() {
    std::string s;
    osfile::ReadAll(Path("marks.txt"), s);
    return s;
  }
};

TEST_F(Registrar, RunsTheRegistrationOrUnregistrationEntry) {
  // The entry's own failure code does not count: it ran to its end.
  EXPECT_TRUE(Adds::Win_ActiveXRegistrar(REGISTRAR_TEST_LIB));
  EXPECT_EQ(Marks(), "register\n");
  EXPECT_TRUE(Adds::Win_ActiveXRegistrar(REGISTRAR_TEST_LIB, false));
  // The entries append, so the first mark is still there and the order shows.
  EXPECT_EQ(Marks(), "register\nunregister\n");
}

TEST_F(Registrar, OnlyALibraryNamedByAnAbsolutePathIsLoaded) {
  const std::string name = fs::path(REGISTRAR_TEST_LIB).filename().string();
  fs::copy_file(REGISTRAR_TEST_LIB, Path(name));
  Chdir();
  const char* oldPath = getenv("LD_LIBRARY_PATH");
  // Copied because the setenv below may invalidate the pointer getenv gave.
  const std::string saved = oldPath ? oldPath : "";
  setenv("LD_LIBRARY_PATH", dir_.c_str(), 1);
  EXPECT_FALSE(Adds::Win_ActiveXRegistrar(name));
  EXPECT_FALSE(Adds::Win_ActiveXRegistrar(".\\" + name));
  if (oldPath)
    setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
  else
    unsetenv("LD_LIBRARY_PATH");
  EXPECT_EQ(Marks(), "");
  // The same copy loads by its full path, so the refusals above came from how it was named, not
  // from the file.
  EXPECT_TRUE(Adds::Win_ActiveXRegistrar(Path(name)));
}

TEST_F(Registrar, MissingLibraryOrEntryGivesFalse) {
  EXPECT_FALSE(Adds::Win_ActiveXRegistrar(Path("no-existe.ocx")));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // load is tried.
  std::ofstream(Path("falsa.ocx")) << "no es una biblioteca";
  EXPECT_FALSE(Adds::Win_ActiveXRegistrar(Path("falsa.ocx")));
  // A real library without the entries.
  EXPECT_FALSE(Adds::Win_ActiveXRegistrar("/lib/x86_64-linux-gnu/libm.so.6"));
}

TEST_F(Registrar, AnEntryThatRunsTooLongGivesFalseAfterTenSeconds) {
  // 800 ms longer than the 10000 ms the registrar waits.
  setenv("REGISTRAR_SLEEP_MS", "10800", 1);
  const auto t = std::chrono::steady_clock::now();
  EXPECT_FALSE(Adds::Win_ActiveXRegistrar(REGISTRAR_TEST_LIB));
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
  EXPECT_GE(ms, 9900);
  // Below the entry's 10800 ms, so a call that waited for the entry to end would fail here.
  EXPECT_LT(ms, 10700);
  // The entry goes on to its end on its own thread; the library stays loaded.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // At least 9900 + 1500 = 11400 ms have passed, beyond the 10800 ms sleep, so the mark is due
  // before TearDown unsets REGISTRAR_MARK.
  EXPECT_EQ(Marks(), "register\n");
}
