// The real ToCalvaro program on an X server of its own, with and without a
// window manager: what the user sees of a list it cannot report, how the
// program ends, and what it leaves in its folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/report_generators/report_window/tests/report_window_test_support.h"
#include "core/base/spawn.h"
#include "test_support/gui/desktop.h"
#include "test_support/gui/xvfb_server.h"
#include "test_support/sibling_folders.h"
#include "test_support/wait.h"
#include "ui_helpers/x11/x11_windows.h"

// The test programs' suppressions (test_support/sanitizer_defaults.cpp).
extern "C" const char* __lsan_default_suppressions();

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

class CalvaroProgram : public ReportWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  CalvaroProgram() : ReportWindowTest("ToCalvaro", ".xls") {}
  void SetUp() override {
    ReportWindowTest::SetUp();
    START_DESKTOP(desktop_);
    if (::access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
    // The program's folder is its working folder.
    fs::copy_file(TOCALVARO_PROGRAM, Path("ToCalvaro"));
    fs::permissions(Path("ToCalvaro"), fs::perms::owner_all);
    fs::create_directories(Path("salida"));
  }
  void TearDown() override {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      spawner::Wait(pid_);
    }
    desktop_.reset();
    ReportWindowTest::TearDown();
  }

  // Starts the program on the X server, its error output into salida/;
  // from the scratch folder, or from the copy of it in `folder`.
  void Start(const std::string& folder = "") {
    const int err = ::open(Path("salida/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(err, 0);
    spawner::Options o;
    o.in = o.out = spawner::DevNull();
    o.err = spawner::FromFd(err);
    o.workDir = folder.empty() ? dir_.string() : folder;
    o.searchPath = true;
    // Qt's own allocations kept to the end, suppressed as in the test
    // programs themselves.
    WriteBytes(Path("salida/lsan"), __lsan_default_suppressions());
    pid_ = spawner::Start("env",
                          {"env", "QT_QPA_PLATFORM=xcb", "LSAN_OPTIONS=suppressions=" + Path("salida/lsan"),
                           o.workDir + "/ToCalvaro"},
                          o);
    ::close(err);
    ASSERT_GT(pid_, 0);
  }
  // True once the program has ended; its wait status in status_.
  bool Ended() {
    if (ended_) return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  std::vector<x11::Window> Shown() const {
    std::vector<x11::Window> out;
    for (x11::Window w : x11::TopLevels())
      if (x11::OwnerPid(w) == pid_ && x11::Viewable(w)) out.push_back(w);
    return out;
  }
  // A box of the program: a shown window titled with its name that stands
  // for another.  A popup (the list of names a text box offers, which
  // outlives its dialog for a moment) bears the name as well, and is none.
  x11::Window Box() const {
    for (x11::Window w : Shown())
      if (x11::TransientFor(w) != 0 && !x11::OverrideRedirect(w) && x11::Title(w) == "ToCalvaro") return w;
    return 0;
  }
  // A shown window whose title begins with `title` (the toolkit may add
  // the program's name).
  x11::Window Titled(const std::string& title) const {
    for (x11::Window w : Shown())
      if (x11::Title(w).rfind(title, 0) == 0) return w;
    return 0;
  }
  x11::Window MainWindow() const {
    for (x11::Window w : Shown())
      if (x11::TransientFor(w) == 0 && !x11::OverrideRedirect(w) && x11::Title(w) == "ToCalvaro") return w;
    return 0;
  }
  static bool Keys(x11::Window w, const std::string& keys) {
    return testing_support::RunTool(
               {"timeout", "5", "xdotool", "windowfocus", "--sync", std::to_string(w), "key", keys}) == 0;
  }
  // The keys, once `w` has held the keyboard for a moment: a window manager
  // that gives the focus to a new window late does not take it away from
  // under them.  A window that does not take the keyboard by itself (no
  // window manager, the pointer away) is given it, as a click would.
  static bool KeysOnceItHolds(x11::Window w, const std::string& keys) {
    auto since = std::chrono::steady_clock::now();
    testing_support::WaitUntil(
        [&] {
          const auto now = std::chrono::steady_clock::now();
          if (!x11::Inside(x11::InputFocus(), w)) since = now;
          return now - since >= std::chrono::milliseconds(300);
        },
        seconds(10));
    return Keys(w, keys);
  }
  std::string Errors() const { return ReadBytes(Path("salida/stderr")); }

  std::unique_ptr<testing_support::Desktop> desktop_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;
};

// A list whose TOTAL (SubTotal plus IVA) is beyond what an amount holds:
// the program tells the user, stays until "&Salir", ends well, and leaves
// neither a report nor a temporary sheet in its folder.
TEST_P(CalvaroProgram, ATotalBeyondWhatAnAmountHoldsIsToldAndTheProgramEndsWell) {
  ServiceRecord s;
  s.Empresa = "CALVARO";
  s.FinalPrecioTotal = "922337203685477";
  Write("Master.lst", SummaryList({s}));
  Start();
  // Whatever way the program went, its folder holds what it held before.
  struct FolderCheck {
    const fs::path& dir;
    ~FolderCheck() {
      std::vector<std::string> left;
      for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left, (std::vector<std::string>{"Master.lst", "ToCalvaro", "floppy", "salida"}));
    }
  } folder{dir_};
  ASSERT_TRUE(testing_support::WaitUntil([this] { return Box() != 0 || Ended(); }, seconds(120)));
  ASSERT_FALSE(Ended()) << "ended with status " << status_ << "\n" << Errors();
  ASSERT_NE(MainWindow(), 0u);
  ASSERT_TRUE(KeysOnceItHolds(Box(), "Return"));
  ASSERT_TRUE(testing_support::WaitUntil([this] { return Box() == 0 || Ended(); }, seconds(30)));
  ASSERT_FALSE(Ended()) << "ended with status " << status_ << "\n" << Errors();
  const x11::Window main = MainWindow();
  ASSERT_NE(main, 0u);
  ASSERT_TRUE(KeysOnceItHolds(main, "alt+s"));
  ASSERT_TRUE(testing_support::WaitUntil([this] { return Ended(); }, seconds(60))) << "still running";
  EXPECT_TRUE(WIFEXITED(status_)) << "ended by signal " << WTERMSIG(status_);
  EXPECT_EQ(WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, 0) << Errors();
  EXPECT_EQ(Errors().find("Desbordamiento"), std::string::npos) << Errors();
}

// The program living in "Ωmega" beside a literal "?mega" with its
// report written; "&Fichero" pressed, the folder "sub" of the literal
// "?mega" typed into the folder dialog and chosen: the program tells that
// it cannot use it, writes nothing anywhere (no copy in its own folder, no
// file "sub" there, nothing in that folder), and ends well.
TEST_P(CalvaroProgram, AFolderWhoseTextLeadsIntoItsOwnIsRefusedAndNothingIsWritten) {
  const std::string mine = Path("\xCE\xA9mega"), stray = Path("?mega/sub");  // Ωmega
  fs::create_directories(mine);
  fs::create_directories(stray);
  fs::copy_file(Path("ToCalvaro"), mine + "/ToCalvaro");
  fs::permissions(mine + "/ToCalvaro", fs::perms::owner_all);
  ServiceRecord s;
  s.Empresa = "CALVARO";
  s.FinalPrecioTotal = "100";
  WriteBytes(mine + "/Master.lst", SummaryList({s}));
  Start(mine);
  const std::string report = mine + "/" + ReportName();
  ASSERT_TRUE(testing_support::WaitUntil([&] { return MainWindow() != 0 || Ended(); }, seconds(120)));
  ASSERT_FALSE(Ended()) << "ended with status " << status_ << "\n" << Errors();
  ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(report) || Ended(); }, seconds(60)));
  // The copy waits for the report to be whole: "&Fichero" opens its dialog
  // once the report is offered.  It is pressed again only while no dialog
  // has come of the last press, however slow the machine.
  std::string before;
  ASSERT_TRUE(testing_support::WaitUntil(
      [&] {
        before = testing_support::FolderTree(mine) + testing_support::FolderTree(stray);
        return KeysOnceItHolds(MainWindow(), "alt+f") &&
               testing_support::WaitUntil([&] { return Titled("Grabar en") != 0; }, seconds(10));
      },
      seconds(90)));
  const x11::Window dialog = Titled("Grabar en");
  ASSERT_TRUE(KeysOnceItHolds(dialog, "ctrl+a"));
  ASSERT_EQ(testing_support::RunTool({"timeout", "30", "xdotool", "type", "--delay", "40", stray}), 0);
  // Return takes the typed folder.  Where it only closes the list of names
  // the box offers, the dialog stays and another is pressed; each waits for
  // the dialog to go first, so that none is left over for the box that
  // follows, however slow the machine.
  for (int i = 0; i < 3 && Titled("Grabar en") != 0; ++i) {
    Keys(dialog, "Return");
    testing_support::WaitUntil([&] { return Titled("Grabar en") == 0; }, seconds(60));
  }
  ASSERT_EQ(Titled("Grabar en"), 0u);
  ASSERT_TRUE(testing_support::WaitUntil([&] { return Box() != 0 || Ended(); }, seconds(30)));
  ASSERT_FALSE(Ended()) << "ended with status " << status_ << "\n" << Errors();
  // One Return, once the box holds the keyboard: a second would land in the
  // main window behind it and press its first button.
  const x11::Window box = Box();
  ASSERT_TRUE(KeysOnceItHolds(box, "Return"));
  ASSERT_TRUE(testing_support::WaitUntil([&] { return Box() == 0 || Ended(); }, seconds(60)));
  ASSERT_FALSE(Ended()) << "ended with status " << status_ << "\n" << Errors();
  ASSERT_TRUE(KeysOnceItHolds(MainWindow(), "alt+s"));
  ASSERT_TRUE(testing_support::WaitUntil([this] { return Ended(); }, seconds(60))) << "still running";
  EXPECT_EQ(WIFEXITED(status_) ? WEXITSTATUS(status_) : -1, 0) << Errors();
  EXPECT_TRUE(fs::is_empty(stray));
  EXPECT_EQ(testing_support::FolderTree(mine) + testing_support::FolderTree(stray), before);
}

INSTANTIATE_TEST_SUITE_P(Desktop, CalvaroProgram, ::testing::Values(false, true),
                         testing_support::DesktopName);

}  // namespace
