/*
 * Checks command-line splitting, program lookup, starting, capturing, listing and killing of
 * programs, and the handing of files and addresses to the desktop. The first tests are tables of
 * inputs with their expected results. The others copy small system programs into the test's folder
 * under made-up names, so that lookups and kills by name meet only processes the test started.
 * Those started through ui::Spawn are children of the test, which ends them and then reaps them
 * with waitpid. Time bounds are set well apart from the durations they tell apart.
 */
#include "ui_helpers/process/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDesktopServices>
#include <QListWidget>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "test_support/gui/url_catcher.h"
#include "test_support/temp_dir.h"
#include "ui_helpers/adds.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}
// Signal 0 delivers nothing and only asks whether the pid can be signalled. A child that has ended
// still counts until waitpid has reaped it.
bool Alive(pid_t pid) { return ::kill(pid, 0) == 0; }
// Waits for a child of ours to end; true when it ended by a signal.
bool EndedBySignal(pid_t pid, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // Polls with WNOHANG so that a child that goes on cannot block the test past the limit. The
  // successful waitpid also reaps the child, so a second call for the same pid finds nothing and
  // returns false at the time-out.
  while (Clock::now() < end) {
    int st = 0;
    if (::waitpid(pid, &st, WNOHANG) == pid) return WIFSIGNALED(st);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}
}  // namespace

// A backslash is plain text unless it stands before a quote: the folder ending in "Cias\" keeps
// its last one. Before a quote, \" gives a literal quote, while two backslashes give one and let
// the quote open a group, so a\\"b c" becomes the single argument a\b c. An empty pair of quotes
// still yields an argument, an empty line none.
TEST(CommandLine, SplitsLikeThePlatformsPrograms) {
  struct Case {
    std::string line;
    std::vector<std::string> args;
  } cases[] = {
      {"Mirlento.exe ABCDEFGH.lst", {"Mirlento.exe", "ABCDEFGH.lst"}},
      {"  a   b  ", {"a", "b"}},
      {R"("C:\Archivos de programa\x.exe" "con blanco" z)",
       {R"(C:\Archivos de programa\x.exe)", "con blanco", "z"}},
      {R"(C:\Ostrevo\Cias\ a\b)", {R"(C:\Ostrevo\Cias\)", R"(a\b)"}},
      {R"(x "dice \"hola\"")", {"x", R"(dice "hola")"}},
      {R"(x a\\"b c")", {"x", R"(a\b c)"}},
      {"x \"\"", {"x", ""}},
      {"x; rm -rf /", {"x;", "rm", "-rf", "/"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::SplitCommandLine(c.line), c.args) << c.line;
}

// Reading stops at the first character that cannot continue the number, so "1,5" gives 1. D works
// as an exponent letter like E, so "2d-1" is 0.2, and an exponent without digits is dropped, as in
// "7E+".
TEST(CommandLine, LeadingNumberAsValReadsIt) {
  struct Case {
    const char* text;
    double v;
  } cases[] = {{"120", 120}, {"2.5", 2.5},        {" 3 segundos", 3}, {"x", 0},  {"", 0},   {"-1", -1},
               {"1,5", 1},   {"1.5E3 min", 1500}, {"2d-1", 0.2},      {"7e", 7}, {"7E+", 7}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(tools::LeadingNumber(c.text, {.exponent = tools::Exponent::EorD}), c.v) << c.text;
}

// Position 0 asks for the whole text and pieces count from 1, trimmed of blanks. Positions below 0
// or past the last piece give an empty text.
TEST(AppArguments, PiecesOfASeparatedText) {
  struct Case {
    std::string source;
    int pos;
    std::string piece;
  } cases[] = {{"a/b/c", 0, "a/b/c"}, {"a/b/c", 1, "a"},    {"a/b/c", 3, "c"},    {"a/b/c", 4, ""},
               {" /x / y ", 1, ""},   {" /x / y ", 2, "x"}, {" /x / y ", 3, "y"}, {"a/b", -1, ""},
               {"", 1, ""},           {"", 0, ""}};
  for (const auto& c : cases) {
    // Made anew for each case, because the call writes the default separator "/" back into it.
    std::string sep;
    EXPECT_EQ(Adds::App_Arguments(c.pos, sep, c.source), c.piece) << c.source << " " << c.pos;
    EXPECT_EQ(sep, "/");
  }
  std::string semi = ";";
  EXPECT_EQ(Adds::App_Arguments(2, semi, "uno; dos ;tres"), "dos");
  // Without a source: the program's own command line (no arguments here
  // beyond gtest's, which InitGoogleTest removed).
  EXPECT_EQ(Adds::App_Arguments(5), "");
}

class Programs : public TempDirTest {};

TEST_F(Programs, ExeNamesResolveToTheFileWithOrWithoutExtension) {
  fs::copy_file("/bin/true", Path("Mirlento"));
  Chdir();
  const std::string found = ui::ResolveProgram("Mirlento.exe");
  // "/Mirlento" has 9 characters. With a shorter result the subtraction below would wrap round and
  // substr would throw.
  ASSERT_GE(found.size(), 9u);
  EXPECT_EQ(found.substr(found.size() - 9), "/Mirlento");
  EXPECT_FALSE(ui::ResolveProgram("Mirlento.exe").empty());
  EXPECT_FALSE(ui::ResolveProgram(".\\Mirlento.exe").empty());
  EXPECT_FALSE(ui::ResolveProgram("sleep").empty());  // found along PATH
  EXPECT_EQ(ui::ResolveProgram("NoHay.exe"), "");
  EXPECT_EQ(ui::ResolveProgram(""), "");
}

TEST_F(Programs, RunAndWaitWaitsForTheEndOrTheTimeOutAndLeavesTheProgramRunning) {
  auto t = Clock::now();
  std::string limit;
  Adds::Win_RunAppAndWait("sleep 0.3", 1, limit);
  EXPECT_EQ(limit, "0");  // not given: no limit, written back as 0
  // Slightly under the 300 ms of the sleep, to allow for timer rounding.
  EXPECT_GE(MsSince(t), 280);

  // A program that goes on: the wait ends at the time-out, it keeps running.
  fs::copy_file("/bin/sleep", Path("dormilon"));
  t = Clock::now();
  std::string secs = "0.5";
  // Bounds far from both ends, so a loaded machine cannot blur them.
  Adds::Win_RunAppAndWait(Path("dormilon") + " 30", 0, secs);
  const auto waited = MsSince(t);
  EXPECT_GE(waited, 480);
  EXPECT_LT(waited, 15000);
  bool running = false;
  // The exe link of a process names the file it runs. Entries that are no process, or that may not
  // be read, set ec and give an empty path, which matches nothing.
  for (const auto& e : fs::directory_iterator("/proc")) {
    std::error_code ec;
    if (fs::read_symlink(e.path() / "exe", ec) == fs::path(Path("dormilon"))) running = true;
  }
  EXPECT_TRUE(running);
  std::string killPath;
  // Ends the copy that is still sleeping, which would otherwise outlast the test.
  Adds::App_Kill("dormilon.exe", killPath);

  // Nothing to start: back at once.
  t = Clock::now();
  // The limit is 10 seconds, so a return within 5000 ms cannot come from the time-out.
  std::string oneSecond = "10";
  Adds::Win_RunAppAndWait("no-existe-este-programa.exe", 1, oneSecond);
  EXPECT_LT(MsSince(t), 5000);
}

TEST_F(Programs, ArgumentsReachTheProgramAsWrittenNoShellSeesThem) {
  Chdir();
  // The shell's metacharacters are plain text in an argument list.
  auto r = Adds::APP_RunAndCaptureOutput("printf \"%s|\" \"a b\" ';' '$(id)' >x");
  ASSERT_TRUE(r.has_value());
  // printf repeats its format for each argument, so the bars show where one ends. Only double
  // quotes group words; the single quotes arrive as text.
  EXPECT_EQ(*r, "a b|';'|'$(id)'|>x|");
  EXPECT_FALSE(fs::exists(Path("x")));
}

TEST_F(Programs, CaptureReadsTheFirstBlockAndIsBounded) {
  auto r = Adds::APP_RunAndCaptureOutput("echo hola");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, "hola\n");
  auto big = Adds::APP_RunAndCaptureOutput("head -c 1000 /dev/zero");
  ASSERT_TRUE(big.has_value());
  // The program writes 1000 bytes, of which at most 256 are handed back.
  EXPECT_LE(big->size(), 256u);
  EXPECT_FALSE(Adds::APP_RunAndCaptureOutput("no-existe-este-programa").has_value());
  EXPECT_FALSE(Adds::APP_RunAndCaptureOutput("true").has_value());  // printed nothing
  // A program that prints nothing and waits does not hold us for ever.
  const auto t = Clock::now();
  EXPECT_FALSE(Adds::APP_RunAndCaptureOutput("sleep 30").has_value());
  EXPECT_LT(MsSince(t), 15000);
}

TEST_F(Programs, KillEndsThisUsersProcessesOfThatExecutableOnly) {
  fs::copy_file("/bin/sleep", Path("OstrevoExchange"));
  fs::copy_file("/bin/sleep", Path("OtroPrograma"));
  const pid_t a = ui::Spawn(Path("OstrevoExchange"), {"OstrevoExchange", "30"});
  const pid_t b = ui::Spawn(Path("OstrevoExchange"), {"OstrevoExchange", "30"});
  const pid_t other = ui::Spawn(Path("OtroPrograma"), {"OtroPrograma", "30"});
  ASSERT_GT(a, 0);
  ASSERT_GT(other, 0);
  // Leaves the children time to become the copied programs before they are looked for by name.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string util = ".\\Resources";
  Adds::App_Kill("ostrevoexchange.EXE", util);
  // The path argument comes back with a closing backslash; one that already has it, as below, is
  // unchanged.
  EXPECT_EQ(util, ".\\Resources\\");
  EXPECT_TRUE(EndedBySignal(a, 3000));
  EXPECT_TRUE(EndedBySignal(b, 3000));
  EXPECT_TRUE(Alive(other));
  std::string already = "C:\\x\\";
  Adds::App_Kill("OtroPrograma", already);
  EXPECT_EQ(already, "C:\\x\\");
  EXPECT_TRUE(EndedBySignal(other, 3000));
}

// A program whose name Windows-1252 cannot spell is named by no text: the
// name of another one spelled the same ("????") leaves it running.
TEST_F(Programs, KillNeverTakesAProgramOfAnotherNameSpelledTheSame) {
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Иван
  fs::copy_file("/bin/sleep", Path(ivan));
  const pid_t pid = ui::Spawn(Path(ivan), {"Ivan", "30"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string util;
  Adds::App_Kill(win1252::FromUtf8("\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80.exe"), util);  // Петр.exe: "????.exe"
  Adds::App_Kill("????", util);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  // Zero means that the child exists and has not changed state. Unlike a kill with signal 0, this
  // tells a running child from one that ended unreaped.
  EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0);  // not ended
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(EndedBySignal(pid, 3000));
}

TEST_F(Programs, ProcessListShowsOurProgramsWithTheirIdAndFilter) {
  fs::copy_file("/bin/sleep", Path("ListadoPrueba"));
  const pid_t pid = ui::Spawn(Path("ListadoPrueba"), {"ListadoPrueba", "30"});
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  QListWidget list;
  // A stale row, which must be gone after the call: the count of 1 below shows that the list is
  // refilled, not added to.
  list.addItem("viejo");
  EXPECT_TRUE(Adds::Win_ProcessList(&list, false, "ListadoPrueba"));
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.item(0)->text().toStdString(), Path("ListadoPrueba"));
  EXPECT_EQ(list.item(0)->data(Qt::UserRole).toLongLong(), pid);
  // The filter is case-sensitive.
  Adds::Win_ProcessList(&list, false, "listadoprueba");
  EXPECT_EQ(list.count(), 0);
  Adds::Win_ProcessList(&list, true, "ListadoPrueba");
  ASSERT_GT(list.count(), 1);
  // Starts at 1 because only the rows after the first are expected to begin with a tab.
  for (int i = 1; i < list.count(); ++i) EXPECT_TRUE(list.item(i)->text().startsWith('\t'));
  Adds::Win_ProcessList(&list, false, "");
  EXPECT_GT(list.count(), 1);
  for (int i = 0; i < list.count(); ++i) EXPECT_FALSE(list.item(i)->text().startsWith('\t'));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

TEST_F(Programs, OpenUrlHandsFilesAndAddressesToTheDesktop) {
  // Takes the place of the desktop, so nothing is really opened. The handlers are registered for
  // the whole process and point to this local object, so they must be unset before it goes out of
  // scope.
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "open");
  QDesktopServices::setUrlHandler("http", &catcher, "open");
  std::ofstream(Path("Informe.xls")) << "x";
  // The result is false even though the address reaches the handler, so the proof of delivery is
  // in catcher.urls.
  EXPECT_FALSE(Adds::INET_OpenURL(nullptr, Path("Informe.xls")));
  EXPECT_FALSE(Adds::INET_OpenURL(nullptr, "http://127.0.0.1:9/x"));
  QDesktopServices::unsetUrlHandler("file");
  QDesktopServices::unsetUrlHandler("http");
  ASSERT_EQ(catcher.urls.size(), 2);
  EXPECT_EQ(catcher.urls[0], QUrl::fromLocalFile(QString::fromStdString(Path("Informe.xls"))));
  EXPECT_EQ(catcher.urls[1], QUrl("http://127.0.0.1:9/x"));
}
