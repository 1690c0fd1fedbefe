// The report programs and Tessardo, the real programs, started as Pellamar
// starts them from a folder whose name Windows-1252 cannot spell (or that
// holds "\"), beside a sibling spelled the same with files of its own
// (a summary list and an older report, a configuration): each reads,
// writes and deletes in its own folder, and the sibling stays byte for
// byte as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/base/win1252.h"
#include "suite_data/service_line.h"
#include "test_support/file_bytes.h"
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
// a report program's list name; its folder the working folder) on the
// offscreen platform, waits until it ends or the report has stood still in
// `report` for a moment (or a minute has passed), and ends it.  Answers
// its exit status where it ended by itself, else -1.
int RunUntilReported(const fs::path& program, const std::string& argument, const fs::path& report,
                     const fs::path& home) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    if (::chdir(program.parent_path().c_str()) != 0) ::_exit(127);
    ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (pid < 0) return -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::uintmax_t last = 0;
  int still = 0;
  int status = 0;
  bool ended = false;
  while (std::chrono::steady_clock::now() < until && still < 5) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(report, ec);
    if (ec || size == 0) continue;
    still = size == last ? still + 1 : 0;
    last = size;
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class OddFolder : public TempDirTest {
 protected:
  // The report program, built at `built`, writing reports of `extension`,
  // started from each folder of the table.
  void ReportsInItsOwnFolderOnly(const std::string& name, const std::string& built,
                                 const std::string& extension) {
    int n = 0;
    for (const auto& p : testing_support::SiblingFolderTable()) {
      SCOPED_TRACE(name + " in " + p.mine);
      const fs::path box = dir_ / std::to_string(++n);
      const fs::path mine = box / p.mine, sibling = box / p.sibling;
      fs::create_directories(mine);
      fs::create_directories(sibling);
      fs::create_directories(box / "home");
      WriteBytes((mine / "Lista.lst").string(), List(2, "111222", "MIA 123"));
      WriteBytes((mine / kOlder).string(), "older report of mine");
      WriteBytes((sibling / "Lista.lst").string(), List(5, "999888", "VECINA 987"));
      WriteBytes((sibling / kOlder).string(), "older report of the sibling");
      fs::copy_file(built, sibling / name);
      const std::string siblingBefore = testing_support::FolderTree(box / p.SiblingRoot());
      fs::copy_file(built, mine / name);

      const fs::path report = mine / (kReport + extension);
      RunUntilReported(mine / name, "Lista.lst", report, box / "home");

      EXPECT_EQ(testing_support::FolderTree(box / p.SiblingRoot()), siblingBefore);
      EXPECT_FALSE(fs::exists(mine / kOlder));
      // The report is of this folder's list, not of the sibling's.
      const std::string bytes = ReadBytes(report.string());
      EXPECT_NE(bytes.find("111222"), std::string::npos);
      EXPECT_EQ(bytes.find("999888"), std::string::npos);
      EXPECT_EQ(bytes.find("VECINA"), std::string::npos);
    }
  }
};

TEST_F(OddFolder, ToCalvaroWorksInItsOwnFolderOnly) {
  ReportsInItsOwnFolderOnly("ToCalvaro", TOCALVARO_PROGRAM, ".xls");
}

TEST_F(OddFolder, ToDunescaWorksInItsOwnFolderOnly) {
  ReportsInItsOwnFolderOnly("ToDunesca", TODUNESCA_PROGRAM, ".txt");
}

// Tessardo's save (the rewrite that any argument asks for) from such a
// folder writes its own folder's configuration back, and no other.
TEST_F(OddFolder, TessardoSavesInItsOwnFolderOnly) {
  int n = 0;
  for (const auto& p : testing_support::SiblingFolderTable()) {
    SCOPED_TRACE(p.mine);
    const fs::path box = dir_ / std::to_string(++n);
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

    EXPECT_EQ(RunUntilReported(mine / "Tessardo", "/guardar", mine / "no-report", box / "home"), 0);

    EXPECT_EQ(testing_support::FolderTree(siblingRoot), siblingBefore);
    const std::string saved = ReadBytes((mine / "Travesol.ini").string());
    EXPECT_NE(saved.find("Nombre=Mio\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved, "[Operador]\r\nNombre=Mio\r\n");  // written back whole
  }
}

}  // namespace
