// The report programs and Tessardo, the real programs, started from a
// folder whose name Windows-1252 cannot spell, that holds "\" or that is
// the Windows-1252 bytes of its name (as a Windows share gives it), beside
// a sibling spelled the same with files of its own (a summary list and an
// older report, a configuration), from a working folder of files of its
// own too: each reads, writes and deletes in its own folder, and the
// sibling and the working folder stay byte for byte as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/win1252.h"
#include "suite_data/service_line.h"
#include "test_support/file_bytes.h"
#include "test_support/file_events.h"
#include "test_support/sibling_folders.h"
#include "test_support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

ServiceRecord Service(const std::string& number, const std::string& code, const std::string& plate) {
  ServiceRecord r;
  r.CodAutorizacion = code;
  r.Numero = number;
  r.Empresa = "CALVARO";
  r.Patente = plate;
  r.Titular = plate;
  r.TipoServicioInicial = "Remolque";
  r.TipoServicioFinal = "Remolque";
  r.FinalPrecioTotal = "100";
  r.HoraInicio = DateTime::FromParts(2005, 5, 2, 8, 5);
  r.HoraActivacionInicial = DateTime::FromParts(2005, 5, 2, 8, 6);
  r.HoraPasadoMovil = DateTime::FromParts(2005, 5, 2, 8, 20);
  r.HoraLlegada = DateTime::FromParts(2005, 5, 2, 8, 47);
  r.HoraFinal = DateTime::FromParts(2005, 5, 2, 9, 30);
  return r;
}

// A summary list of `count` services of that authorisation code and plate,
// created on 12 May 2005 09:30 for 1 to 11 May 2005.
std::string List(int count, const std::string& code, const std::string& plate) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    ServiceRecord r = Service("2005050200" + std::to_string(i + 1), code, plate);
    lines.push_back(ModOstrevo::ServiceToLine(r));
  }
  return ModOstrevo::SummaryListText(DateTime::FromParts(2005, 5, 12, 9, 30), DateTime::FromParts(2005, 5, 1),
                                     DateTime::FromParts(2005, 5, 11, 23, 59, 59), "", "", "", lines);
}

// The report of those lists (ToDunesca's a text file), and an older report
// (of the spreadsheet kind, which both programs clear at start).
const char kReport[] = "20050512093000_20050501000000-20050511235959";
const char kOlder[] = "20040512093000_20040501000000-20040511235959.xls";

// Starts the program as Pellamar starts it (its path, then the argument:
// a report program's list name) from the working folder `work` on the
// offscreen platform, waits until it ends or `done` has held for a moment
// (or a minute has passed), and ends it.  Answers its exit status where it
// ended by itself, else -1.
int RunUntil(const fs::path& program, const std::string& argument, const std::function<bool()>& done,
             const fs::path& home, const fs::path& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    if (::chdir(work.c_str()) != 0) ::_exit(127);
    ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int still = 0;
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < until && still < 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    still = done() ? still + 1 : 0;
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Until the report has stood still in `report`.
int RunUntilReported(const fs::path& program, const std::string& argument, const fs::path& report,
                     const fs::path& home, const fs::path& work) {
  std::uintmax_t last = 0;
  const auto still = [&] {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(report, ec);
    const bool same = !ec && size > 0 && size == last;
    last = ec ? 0 : size;
    return same;
  };
  return RunUntil(program, argument, still, home, work);
}

// The working folder a program is started from, with a summary list and
// an older report of its own that the program must not take for its own.
fs::path WorkFolder(const fs::path& box) {
  fs::create_directories(box / "work");
  WriteBytes((box / "work" / "Lista.lst").string(), List(3, "777666", "TRABAJO 555"));
  WriteBytes((box / "work" / kOlder).string(), "older report of the working folder");
  WriteBytes((box / "work" / "Travesol.ini").string(), "[Operador]\r\nNombre=Trabajo\r\n");
  return box / "work";
}

// One pair of folders of the table a test, each started program on its own
// clock.
class OddFolder : public TempDirTest, public ::testing::WithParamInterface<testing_support::SiblingFolders> {
 protected:
  // The pair's two folders, each with a summary list and an older report of
  // its own and a copy of the program built at `built`, and the sibling's
  // tree before the program runs.
  struct Pair {
    fs::path box, mine, siblingRoot;
    std::string siblingBefore;
  };
  Pair Installed(const std::string& built, const std::string& name) {
    const auto& p = GetParam();
    Pair pair{dir_ / "pair", dir_ / "pair" / p.mine, dir_ / "pair" / p.SiblingRoot(), {}};
    const fs::path sibling = pair.box / p.sibling;
    fs::create_directories(pair.mine);
    fs::create_directories(sibling);
    fs::create_directories(pair.box / "home");
    WriteBytes((pair.mine / "Lista.lst").string(), List(2, "111222", "MIA 123"));
    WriteBytes((pair.mine / kOlder).string(), "older report of mine");
    WriteBytes((sibling / "Lista.lst").string(), List(5, "999888", "VECINA 987"));
    WriteBytes((sibling / kOlder).string(), "older report of the sibling");
    fs::copy_file(built, sibling / name);
    pair.siblingBefore = testing_support::FolderTree(pair.siblingRoot);
    fs::copy_file(built, pair.mine / name);
    return pair;
  }

  // The report program, built at `built`, writing reports of `extension`,
  // started from the folder of the pair.
  void ReportsInItsOwnFolderOnly(const std::string& name, const std::string& built,
                                 const std::string& extension) {
    SCOPED_TRACE(name + " in " + GetParam().mine);
    const Pair pair = Installed(built, name);
    const fs::path &box = pair.box, &mine = pair.mine;
    const fs::path work = WorkFolder(box);
    const std::string workBefore = testing_support::FolderTree(work);

    const fs::path report = mine / (kReport + extension);
    RunUntilReported(mine / name, "Lista.lst", report, box / "home", work);

    EXPECT_EQ(testing_support::FolderTree(pair.siblingRoot), pair.siblingBefore);
    EXPECT_EQ(testing_support::FolderTree(work), workBefore);
    EXPECT_FALSE(fs::exists(fs::path("/") / (kReport + extension)));
    EXPECT_FALSE(fs::exists(mine / kOlder));
    // The report is of this folder's list, not of the sibling's.
    const std::string bytes = ReadBytes(report.string());
    EXPECT_NE(bytes.find("111222"), std::string::npos);
    EXPECT_EQ(bytes.find("999888"), std::string::npos);
    EXPECT_EQ(bytes.find("VECINA"), std::string::npos);
  }
};

TEST_P(OddFolder, ToCalvaroWorksInItsOwnFolderOnly) {
  ReportsInItsOwnFolderOnly("ToCalvaro", TOCALVARO_PROGRAM, ".xls");
}

TEST_P(OddFolder, ToDunescaWorksInItsOwnFolderOnly) {
  ReportsInItsOwnFolderOnly("ToDunesca", TODUNESCA_PROGRAM, ".txt");
}

// Tessardo's save (the rewrite that any argument asks for) from such a
// folder writes its own folder's configuration back, and no other.
TEST_P(OddFolder, TessardoSavesInItsOwnFolderOnly) {
  const auto& p = GetParam();
  SCOPED_TRACE(p.mine);
  const fs::path box = dir_ / "pair";
  const fs::path mine = box / p.mine, sibling = box / p.sibling;
  fs::create_directories(mine);
  fs::create_directories(sibling);
  fs::create_directories(box / "home");
  WriteBytes((mine / "Travesol.ini").string(), "[Operador]\r\nNombre=Mio\r\n");
  WriteBytes((sibling / "Travesol.ini").string(), "[Operador]\r\nNombre=Vecino\r\n");
  fs::copy_file(TESSARDO_PROGRAM, sibling / "Tessardo");
  const fs::path siblingRoot = box / p.SiblingRoot();
  const std::string siblingBefore = testing_support::FolderTree(siblingRoot);
  fs::copy_file(TESSARDO_PROGRAM, mine / "Tessardo");

  const fs::path work = WorkFolder(box);
  const std::string workBefore = testing_support::FolderTree(work);
  EXPECT_EQ(RunUntilReported(mine / "Tessardo", "/guardar", mine / "no-report", box / "home", work), 0);
  EXPECT_EQ(testing_support::FolderTree(work), workBefore);

  EXPECT_EQ(testing_support::FolderTree(siblingRoot), siblingBefore);
  const std::string saved = ReadBytes((mine / "Travesol.ini").string());
  EXPECT_NE(saved.find("Nombre=Mio\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved, "[Operador]\r\nNombre=Mio\r\n");  // written back whole
}

// Mirlento from such a folder clears the older reports of its own folder
// and no other: nothing changes in the sibling, nor in the working folder
// but the named settings it keeps there (registro.cfg, as Pellamar's).
TEST_P(OddFolder, MirlentoWorksInItsOwnFolderOnly) {
  SCOPED_TRACE(GetParam().mine);
  const Pair pair = Installed(MIRLENTO_PROGRAM, "Mirlento");
  const fs::path &box = pair.box, &mine = pair.mine;
  const fs::path work = WorkFolder(box);
  const std::string workBefore = testing_support::FolderTree(work);
  RunUntil(
      mine / "Mirlento", "Lista.lst", [&] { return !fs::exists(mine / kOlder); }, box / "home", work);

  EXPECT_EQ(testing_support::FolderTree(pair.siblingRoot), pair.siblingBefore);
  std::error_code ec;
  fs::remove(work / "registro.cfg", ec);
  fs::remove(work / "registro.cfg.lck", ec);
  fs::remove(work / ".REGISTRO.CFG.lck", ec);  // the lock of its name in any spelling
  EXPECT_EQ(testing_support::FolderTree(work), workBefore);
  EXPECT_FALSE(fs::exists(mine / kOlder));
}

// The three report programs given a summary list's name on the command
// line as the bytes a Windows share gives ("B\xF1CDEFGH.lst"), beside the
// literal "B?CDEFGH.lst" that a text of that argument spells and beside its
// UTF-8 twin: each reads the list of the argument's own bytes and opens no
// other; the literal name and the UTF-8 one read their own lists alike.
class ListNamedInBytes : public TempDirTest {
 protected:
  struct Listed {
    std::string name;
    int count;
    std::string code, plate;
  };
  static std::vector<Listed> Lists() {
    return {{"B\xF1"
             "CDEFGH.lst",
             2, "111222", "BYTES 1"},
            {"B?CDEFGH.lst", 5, "999888", "LITERAL 5"},
            {"B\xC3\xB1"
             "CDEFGH.lst",
             4, "444555", "UTF8 4"}};
  }
  // The program, built at `built`, copied into a folder of its own with the
  // three lists, started with each list's name in turn: `read` tells what
  // it made of the list it read (its report, or none).
  void EachReadsTheListOfItsArgument(const std::string& name, const std::string& built,
                                     const std::string& extension) {
    const fs::path mine = dir_ / "programa", home = dir_ / "home";
    fs::create_directories(mine);
    fs::create_directories(home);
    fs::copy_file(built, mine / name);
    const fs::path work = WorkFolder(dir_);
    for (const Listed& wanted : Lists()) {
      SCOPED_TRACE(name + " given " + ::testing::PrintToString(wanted.name));
      for (const Listed& l : Lists()) WriteBytes((mine / l.name).string(), List(l.count, l.code, l.plate));
      const fs::path report = mine / (kReport + extension);
      fs::remove(report);
      FileEvents events(mine.string());
      ASSERT_TRUE(events.Watching());
      if (extension.empty()) {
        // Mirlento writes no report before the user picks a profile: it
        // is done once it has read its list.
        RunUntil(
            mine / name, wanted.name, [&] { return events.Opens(wanted.name) > 0; }, home, work);
      } else {
        RunUntilReported(mine / name, wanted.name, report, home, work);
        const std::string bytes = ReadBytes(report.string());
        for (const Listed& l : Lists())
          EXPECT_EQ(bytes.find(l.code) != std::string::npos, l.name == wanted.name) << l.code;
      }
      for (const Listed& l : Lists()) EXPECT_EQ(events.Opens(l.name) > 0, l.name == wanted.name) << l.code;
    }
  }
};

TEST_F(ListNamedInBytes, ToCalvaroReadsTheListOfItsArgumentsBytes) {
  EachReadsTheListOfItsArgument("ToCalvaro", TOCALVARO_PROGRAM, ".xls");
}

TEST_F(ListNamedInBytes, ToDunescaReadsTheListOfItsArgumentsBytes) {
  EachReadsTheListOfItsArgument("ToDunesca", TODUNESCA_PROGRAM, ".txt");
}

TEST_F(ListNamedInBytes, MirlentoReadsTheListOfItsArgumentsBytes) {
  EachReadsTheListOfItsArgument("Mirlento", MIRLENTO_PROGRAM, "");
}

INSTANTIATE_TEST_SUITE_P(Pairs, OddFolder, ::testing::ValuesIn(testing_support::SiblingFolderTable()),
                         [](const ::testing::TestParamInfo<testing_support::SiblingFolders>& info) {
                           return "Pair" + std::to_string(info.index);
                         });

}  // namespace
