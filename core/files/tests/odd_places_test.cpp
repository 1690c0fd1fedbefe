// Every way of the file layer to open a path (read, append, save, lock,
// folder listing) over the table of odd places: each works on the real
// file, or fails at once and writes nothing, and never touches what was
// planted or a sibling folder.  Each place's steps run in a child process
// with a bound, so that a step that would wait for ever fails instead.
#include "test_support/odd_places.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "core/adds_core.h"
#include "core/base/win1252.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_file.h"
#include "core/ini/cls_ini.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ChildRun;
using testing_support::MakeOddPlaces;
using testing_support::OddOutcome;
using testing_support::OddPlace;
using testing_support::PlantedState;
using testing_support::RunInChild;

namespace {

const std::string kContent = "[Servicio]\r\nk=v\r\n";

// The file's name on disk and as the suite writes it: plain, and the
// Windows-1252 bytes of "Cañada.ini" (as a Windows share or a FAT diskette
// gives them), which the suite text spells one character a byte.
struct FileName {
  std::string native, suite;
};
const FileName kNames[] = {{"Contadores.ini", "Contadores.ini"},
                           {"Ca\xF1"
                            "ada.ini",
                            "Ca\xF1"
                            "ada.ini"}};

std::string Yes(bool b) { return b ? "yes" : "no"; }

// The names in the place's real folder, which no refused step may add to
// (a lock's companion file aside).
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

class OddPlacesFileLayerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Other users pass through to their places.
    fs::permissions(dir_, static_cast<fs::perms>(0755));
  }

  // Runs `step` over each place, in a child (as `user`), and checks what it
  // said against `expected` of the place, the planted things, the sibling
  // and the names of the folder.
  void OverEveryPlace(const testing_support::OddPlaceOptions& options,
                      const std::function<std::string(const OddPlace&)>& step,
                      const std::function<std::string(const OddPlace&)>& expected, bool asOther = false) {
    const auto places = MakeOddPlaces(Path(std::to_string(++round_)), options);
    ASSERT_FALSE(places.empty());
    for (const OddPlace& p : places) {
      SCOPED_TRACE(p.label + (options.plantAt.empty() ? "" : " (planted at " + options.plantAt + ")"));
      const std::string planted = PlantedState(p);
      const std::set<std::string> names = Names(p.realFolder);
      ChildRun how;
      how.limit = std::chrono::seconds(30);
      how.asOtherUser = asOther;
      const std::optional<std::string> said = RunInChild([&] { return step(p); }, how);
      EXPECT_EQ(said.value_or("never ended"), expected(p));
      EXPECT_EQ(PlantedState(p), planted);
      // A lock's companion file may be new beside the file locked.
      std::set<std::string> now = Names(p.realFolder);
      std::erase_if(now, [&](const std::string& n) { return !names.count(n) && n.ends_with(".lck"); });
      EXPECT_EQ(now, names) << "a name was added or taken away";
    }
  }

  int round_ = 0;
};

// Reads, appends, records and saves through each place's suite path.
TEST_F(OddPlacesFileLayerTest, ReadsAppendsAndSavesWorkOnTheRealFileOrFailAtOnce) {
  for (const FileName& name : kNames) {
    SCOPED_TRACE(name.native);
    const auto step = [&](const OddPlace& p) {
      const std::string file = p.suiteFolder + "\\" + name.suite;
      std::string out;
      osfile::ReadStatus st;
      const std::string text = AddsCore::File_ReadBinary(file, st);
      out += "read=" + Yes(st == osfile::ReadStatus::Ok && text == kContent);
      bool saved = false;
      AddsCore::File_AppendBinary(file, "a=1\r\n", false, saved);
      out += " append=" + Yes(saved);
      AddsCore::File_AppendRecord(file, "r=2\r\n", '\n', saved);
      out += " record=" + Yes(saved);
      // (What was planted is never read here: a FIFO would hold the test up.)
      const bool appended =
          p.outcome == OddOutcome::RealFile && ReadBytes(p.target) == kContent + "a=1\r\nr=2\r\n";
      AddsCore::File_SaveBinary(file, "nuevo", saved);
      out += " save=" + Yes(saved && appended && ReadBytes(p.target) == "nuevo");
      return out;
    };
    const auto expected = [](const OddPlace& p) {
      return p.outcome == OddOutcome::RealFile ? std::string("read=yes append=yes record=yes save=yes")
                                               : std::string("read=no append=no record=no save=no");
    };
    OverEveryPlace({name.native, kContent, ""}, step, expected);
  }
}

// A lock through each place guards the real file: its holder reads and
// saves that file by the path it locked, whatever its folder's name.
TEST_F(OddPlacesFileLayerTest, ALocksHolderReadsAndSavesTheRealFile) {
  const auto step = [](const OddPlace& p) {
    osfile::FileLock lock(p.suiteFolder + "\\Contadores.ini", 0);
    std::string text;
    const osfile::ReadStatus st = lock.Read(text);
    return "locked=" + Yes(lock.locked()) + " read=" + Yes(st == osfile::ReadStatus::Ok && text == kContent) +
           " save=" + Yes(lock.Save("nuevo") && ReadBytes(p.target) == "nuevo");
  };
  const auto expected = [](const OddPlace& p) {
    return p.outcome == OddOutcome::RealFile ? std::string("locked=yes read=yes save=yes")
                                             : std::string("locked=yes read=no save=no");
  };
  OverEveryPlace({"Contadores.ini", kContent, ""}, step, expected);
}

// A lock file planted as each odd place: a regular one (or a link to one)
// serves, and its target is never written; anything else fails the lock
// at once, not as busy, and the guarded file stays as it was.  Run as root
// and as another user, to whom a FIFO he may not write opens only for
// reading and would wait for a writer.
TEST_F(OddPlacesFileLayerTest, ALockFileThatIsNoRegularFileFailsTheLockAtOnce) {
  for (const bool asOther : {false, true}) {
    if (asOther && ::geteuid() != 0) continue;
    SCOPED_TRACE(asOther ? "as another user" : "as this user");
    testing_support::OddPlaceOptions options{"Contadores.ini", kContent, "Contadores.ini.lck"};
    options.stepUser = asOther ? testing_support::kOtherUser : ::geteuid();
    const auto step = [](const OddPlace& p) {
      osfile::FileLock lock(p.suiteFolder + "\\Contadores.ini", 0);
      return "locked=" + Yes(lock.locked()) + " busy=" + Yes(lock.busy()) +
             " save=" + Yes(lock.Save("nuevo") && ReadBytes(p.target) == "nuevo");
    };
    const auto expected = [](const OddPlace& p) {
      switch (p.kind) {
        case testing_support::OddKind::Fifo:
        case testing_support::OddKind::LinkToFifo:
        case testing_support::OddKind::Device:
        case testing_support::OddKind::Socket:
        case testing_support::OddKind::FolderForFile:
          return std::string("locked=no busy=no save=no");
        default:
          return std::string("locked=yes busy=no save=") + (p.outcome == OddOutcome::RealFile ? "yes" : "no");
      }
    };
    OverEveryPlace(options, step, expected, asOther);
  }
}

// The INI engine and the record files through each place: a load and a
// save of the INI file, then a table saved, a record added and the records
// read back.
TEST_F(OddPlacesFileLayerTest, IniFilesAndRecordFilesWorkOnTheRealFileOrFailAtOnce) {
  const auto step = [](const OddPlace& p) {
    const std::string file = p.suiteFolder + "\\Contadores.ini";
    std::string out;
    clsINI ini;
    ini.ReadIniFile(file);
    std::string key = "k";
    out += "load=" + Yes(!ini.LoadFailed() && ini.ReadFrom("Servicio", key, "") == "v");
    key = "otra";
    ini.WriteTo("Servicio", key, "1");
    ini.WriteIniFile();
    out += " ini=" + Yes(!ini.Changed() && p.outcome == OddOutcome::RealFile &&
                         ReadBytes(p.target) == "[Servicio]\r\nk=v\r\notra=1\r\n");
    FileDBTable t;
    t.Set(0, 0, "a");
    t.Set(0, 1, "1");
    out += " table=" + Yes(AddsFileDB::FileDB_Grabar(file, t));
    out += " record=" + Yes(AddsFileDB::FileDB_Agregar(file, "b", "2"));
    osfile::ReadStatus st;
    const std::optional<FileDBTable> back = AddsFileDB::FileDB_Leer(file, &st);
    out += " records=" +
           Yes(st == osfile::ReadStatus::Ok && back && back->Text(1, 0) == "b" && back->Text(1, 1) == "2");
    return out;
  };
  const auto expected = [](const OddPlace& p) {
    return p.outcome == OddOutcome::RealFile
               ? std::string("load=yes ini=yes table=yes record=yes records=yes")
               : std::string("load=no ini=no table=no record=no records=no");
  };
  OverEveryPlace({"Contadores.ini", kContent, ""}, step, expected);
}

// A listing of each place's folder finds the entry, whatever it is, by its
// name in any case, and by a mask; each name it gives reads that entry.
TEST_F(OddPlacesFileLayerTest, AListingFindsTheEntryOfEveryPlaceAndItsNameReadsIt) {
  for (const FileName& name : kNames) {
    SCOPED_TRACE(name.native);
    const auto step = [&](const OddPlace& p) {
      AddsCore adds;
      std::string folder = p.suiteFolder;
      const int n = adds.File_ContarArchivos(folder, win1252::Upper(name.suite));
      std::string out =
          std::to_string(n) + " " + (n == 1 ? adds.File_ContarArchivos_Lista[0] : std::string());
      adds.File_ContarArchivos(folder, "*.ini");
      for (const std::string& listed : adds.File_ContarArchivos_Lista) {
        if (listed != name.suite) continue;
        osfile::ReadStatus st;
        // (What was planted is never read here: a FIFO would hold the test up.)
        const bool read = p.outcome == OddOutcome::RealFile &&
                          AddsCore::File_ReadBinary(folder + listed, st) == kContent &&
                          st == osfile::ReadStatus::Ok;
        out += " listed, read=" + Yes(read);
      }
      return out;
    };
    const auto expected = [&](const OddPlace& p) {
      return "1 " + name.suite + " listed, read=" + Yes(p.outcome == OddOutcome::RealFile);
    };
    OverEveryPlace({name.native, kContent, ""}, step, expected);
  }
}

}  // namespace
