/*
 * Runs the shell's recursive disk scan over small trees in a temporary folder and compares the
 * resulting lists entry by entry. The fixture maps drive C: to that folder through OSTREVO_DRIVES,
 * so a path such as C:\Datos reaches real files, and the path maps are reloaded after each change
 * of the variable. A member scan leaves its result in Disk_ScanRecursiveFiles_Lista, replacing the
 * previous one, while the static form hands its entries to callbacks. The case with extreme file
 * times scans in a child process and returns its lists as one text for the parent to check.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/base/event_pump.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "test_support/mount_namespace.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

class DiskScanTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
    // Makes the path code take up the variable just set; without it C: would keep its earlier
    // mapping.
    ospath::ReloadMaps();
    // Datos: 2011-12 (with 03 below it), 2012-01, a hidden folder, a
    // folder named pagefile.sys; files at every level.
    for (const char* f : {"Datos/Empresas.dbs", "Datos/notas.txt", "Datos/2011-12/03.dbs",
                          "Datos/2011-12/04.DBS", "Datos/2011-12/03/s1.dbs", "Datos/2012-01/01.dbs",
                          "Datos/.oculta/x.dbs", "Datos/pagefile.sys/y.dbs", "Datos/.z.dbs"}) {
      fs::create_directories(fs::path(Path(f)).parent_path());
      std::ofstream(Path(f)) << "x";
    }
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_DRIVES");
    ospath::ReloadMaps();
    // Drops a pump a test has installed: its lambda refers to a local counter that is gone by now.
    pump::SetEventPump({});
    TempDirTest::TearDown();
  }
  // Takes local time with a plain year and month; tm counts years from 1900 and months from 0, so
  // 2011 and 12 become 111 and 11.
  void SetTime(const std::string& rel, int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // Lets mktime work out whether summer time applies on that day.
    tm.tm_isdst = -1;
    // The pair is access time and modification time, both set alike.
    struct timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ::utimes(Path(rel).c_str(), tv);
  }
  AddsShell shell_;
};

TEST_F(DiskScanTest, FilesComeChildrenFirstAndSkipHiddenEntries) {
  std::vector<std::string> shown;
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  // The start folder with and without its closing backslash must give the same list.
  for (const char* start : {"C:\\Datos\\", "C:\\Datos"}) {
    shown.clear();
    EXPECT_TRUE(
        shell_.Disk_ScanRecursiveFiles(start, "*.dbs", [&](const std::string& s) { shown.push_back(s); }));
    // A folder's files follow those of its subfolders, so 03\s1.dbs precedes 03.dbs. The mask
    // ignores case, as 04.DBS shows. Missing are the dot entries, what lies in the folder named
    // pagefile.sys, and notas.txt, which the mask does not match.
    EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista,
              (std::vector<std::string>{"C:\\Datos\\2011-12\\03\\s1.dbs", "C:\\Datos\\2011-12\\03.dbs",
                                        "C:\\Datos\\2011-12\\04.DBS", "C:\\Datos\\2012-01\\01.dbs",
                                        "C:\\Datos\\Empresas.dbs"}));
    // The callback names the start folder first and again last, without a closing backslash.
    EXPECT_EQ(shown.front(), "C:\\Datos");
    EXPECT_EQ(shown.back(), "C:\\Datos");
  }
  EXPECT_GT(pumped, 0);
  // Folders alone, the start folder last.
  shell_.Disk_ScanRecursiveFiles("C:\\Datos\\", "");
  EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista,
            (std::vector<std::string>{"C:\\Datos\\2011-12\\03", "C:\\Datos\\2011-12", "C:\\Datos\\2012-01",
                                      "C:\\Datos"}));
  // A native start path joins with "/".
  shell_.Disk_ScanRecursiveFiles(Path("Datos/2011-12"), "0?.dbs");
  // The subfolder 03 is scanned too, but its s1.dbs does not match "0?.dbs".
  EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista,
            (std::vector<std::string>{Path("Datos/2011-12/03.dbs"), Path("Datos/2011-12/04.DBS")}));
}

TEST_F(DiskScanTest, DatesAreStampsBelowAndLocaleTextAtTheStart) {
  SetTime("Datos/2011-12/03.dbs", 2011, 12, 3, 23, 59, 59);
  SetTime("Datos/Empresas.dbs", 2011, 12, 3, 14, 5, 23);
  SetTime("Datos/notas.txt", 2011, 12, 3, 0, 0, 0);
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "*.dbs", {}, true);
  // A reference, so after each later scan it shows that scan's list.
  auto& l = shell_.Disk_ScanRecursiveFiles_Lista;
  ASSERT_EQ(l.size(), 5u);
  // Below the start folder the date follows a tab as year, month, day, hour, minute and second run
  // together.
  EXPECT_EQ(l[1], "C:\\Datos\\2011-12\\03.dbs\t20111203235959");
  // The locale's short date with four-digit year, then the long time.
  std::string general = l[4].substr(l[4].find('\t') + 1);
  // Which form appears depends on the locale: day first, or month first with a 12-hour or 24-hour
  // clock.
  EXPECT_TRUE(std::regex_match(
      general, std::regex("(03/12/2011 14:05:23|12/03/2011 02:05:23 PM|12/03/2011 14:05:23)")))
      << general;
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "notas.txt", {}, true);
  ASSERT_EQ(l.size(), 1u);
  // This file's time is exactly midnight, and then the text is the date alone.
  EXPECT_TRUE(std::regex_match(l[0], std::regex("C:\\\\Datos\\\\notas\\.txt\t(03/12/2011|12/03/2011)")))
      << l[0];
  // The folder list gives the start folder its date alone.
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "", {}, true);
  ASSERT_EQ(l.size(), 4u);
  // The whole entry is compared, so a tab and date after a subfolder would fail here.
  EXPECT_EQ(l[0], "C:\\Datos\\2011-12\\03");
  EXPECT_EQ(l[3].rfind("C:\\Datos\t", 0), 0u);
}

// A file time that no date of the suite holds (after 9999-12-31, before the
// year 100) is no time: with dates asked for, the file is left out as one
// whose date cannot be read, and the scan goes on.  ext4 keeps no such
// time, so the folder lies on a tmpfs of its own, in a child with a mount
// namespace of its own.
TEST_F(DiskScanTest, AFileTimeThatIsNoDateLeavesTheFileOutAndTheScanGoesOn) {
  // The folder has to exist before a tmpfs can be mounted on it.
  fs::create_directories(Path("Fechas"));
  const std::optional<std::string> answer = testing_support::InChildWithTmpfs(Path("Fechas"), [this] {
    const struct {
      const char* file;
      int year, month, day;
    } files[] = {
        {"ok.dbs", 2011, 12, 3},         {"lejos.dbs", 10000, 1, 2},     {"antiguo.dbs", 1, 6, 1},
        {"Sub/ok.dbs", 2011, 12, 3},     {"Sub/lejos.dbs", 10000, 1, 2}, {"Sub/uno.dbs", 1, 6, 1},
        {"Sub/noventa.dbs", 99, 6, 1},   {"Sub/cien.dbs", 100, 6, 1},    {"Sub/fin.dbs", 9999, 12, 31},
        {"Sub/lejano.dbs", 20000, 6, 1},
    };
    // Noon local time: the same day in every zone's reading.
    auto set = [this](const std::string& rel, int y, int mo, int d) {
      std::tm tm{};
      tm.tm_year = y - 1900;
      tm.tm_mon = mo - 1;
      tm.tm_mday = d;
      tm.tm_hour = 12;
      tm.tm_isdst = -1;
      const std::time_t t = std::mktime(&tm);
      const timespec times[2] = {{t, 0}, {t, 0}};
      return ::utimensat(AT_FDCWD, Path(rel).c_str(), times, 0) == 0;
    };
    fs::create_directories(Path("Fechas/Sub"));
    for (const auto& f : files) {
      std::ofstream(Path("Fechas/") + f.file) << "x";
      if (!set(std::string("Fechas/") + f.file, f.year, f.month, f.day))
        return std::string("no such time here");
    }
    // Set after the files are made, because creating entries in the folder would renew its time.
    // With the year 10000 the start folder has no readable date either.
    if (!set("Fechas", 10000, 1, 2)) return std::string("no such time here");
    std::string out;
    // Adds one line per scan, a title and then the entries, each after a blank.
    auto list = [&](const char* what) {
      out += std::string(what) + ":";
      for (const std::string& e : shell_.Disk_ScanRecursiveFiles_Lista) out += " " + e;
      out += "\n";
    };
    // The same mask runs with and without dates, so the files left out of the first list can be
    // seen in the second.
    shell_.Disk_ScanRecursiveFiles("C:\\Fechas", "*.dbs", {}, true);
    list("con fecha");
    shell_.Disk_ScanRecursiveFiles("C:\\Fechas", "*.dbs");
    list("sin fecha");
    shell_.Disk_ScanRecursiveFiles("C:\\Fechas", "", {}, true);
    list("carpetas");
    return out;
  });
  if (!answer) GTEST_SKIP() << "no mount namespace can be made here";
  if (*answer == "no such time here") GTEST_SKIP() << "the tmpfs keeps no such time";
  // The start folder's own files carry the locale's general text.
  const std::regex want(
      R"(con fecha: C:\\Fechas\\Sub\\cien\.dbs\t01000601120000 C:\\Fechas\\Sub\\fin\.dbs\t99991231120000)"
      R"( C:\\Fechas\\Sub\\ok\.dbs\t20111203120000)"
      R"( C:\\Fechas\\ok\.dbs\t(03/12/2011 12:00:00|12/03/2011 12:00:00 PM|12/03/2011 12:00:00)\n)"
      R"(sin fecha: C:\\Fechas\\Sub\\cien\.dbs C:\\Fechas\\Sub\\fin\.dbs C:\\Fechas\\Sub\\lejano\.dbs)"
      R"( C:\\Fechas\\Sub\\lejos\.dbs C:\\Fechas\\Sub\\noventa\.dbs C:\\Fechas\\Sub\\ok\.dbs)"
      R"( C:\\Fechas\\Sub\\uno\.dbs C:\\Fechas\\antiguo\.dbs C:\\Fechas\\lejos\.dbs C:\\Fechas\\ok\.dbs\n)"
      R"(carpetas: C:\\Fechas\\Sub\n)");
  // The whole text must match, so one entry too many or too few fails. With dates, the years 100
  // and 9999 stay while 99 and 10000 go; without dates all ten files are listed. The folder list
  // holds Sub alone, as the start folder's own time is no date.
  EXPECT_TRUE(std::regex_match(*answer, want)) << *answer;
}

TEST_F(DiskScanTest, AMissingStartFolderGivesOnlyItsOwnEntry) {
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "*.dbs");
  // Makes sure the list holds something, so that the empty one below proves that a scan clears it.
  ASSERT_FALSE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
  shell_.Disk_ScanRecursiveFiles("C:\\NoHay\\", "*.dbs");
  EXPECT_TRUE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
  shell_.Disk_ScanRecursiveFiles("C:\\NoHay\\", "");
  // With an empty mask the start folder is listed without being looked for on disk.
  EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista, std::vector<std::string>{"C:\\NoHay"});
  shell_.Disk_ScanRecursiveFiles("C:\\NoHay\\", "", {}, true);
  // Asking for dates drops that entry too, since a missing folder has no time to read.
  EXPECT_TRUE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
  // Only C: is mapped by the fixture, so Q: leads nowhere.
  shell_.Disk_ScanRecursiveFiles("Q:\\Datos", "*.dbs");
  EXPECT_TRUE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
}

TEST_F(DiskScanTest, TheListFormFillsAListControl) {
  // The old item must vanish, which shows that the clear callback runs before entries are added.
  std::vector<std::string> items = {"viejo"};
  auto clear = [&] { items.clear(); };
  auto add = [&](const std::string& s) { items.push_back(s); };
  EXPECT_TRUE(AddsShell::Disk_ScanRecursiveDirAndOrFiles(clear, add, "C:\\Datos\\2011-12", "*.dbs"));
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\Datos\\2011-12\\03\\s1.dbs", "C:\\Datos\\2011-12\\03.dbs",
                                             "C:\\Datos\\2011-12\\04.DBS"}));
  AddsShell::Disk_ScanRecursiveDirAndOrFiles(clear, add, "C:\\Datos\\2011-12\\", "");
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\Datos\\2011-12\\03", "C:\\Datos\\2011-12"}));
}

// Folders whose names Windows-1252 spells alike ("????" for "Иван" and
// "Петр") are each scanned by their names on disk: each one's own file is
// found, with its own time, and neither stands in for the other.
TEST_F(DiskScanTest, FoldersBeyond1252AreEachScannedByTheirOwnNames) {
  for (const char* name : {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80"}) {
    fs::create_directories(Path(std::string("Odd/") + name));
    std::ofstream(Path(std::string("Odd/") + name + "/a.dbs")) << "x";
  }
  // The listed paths will be identical, so different times are what tells the two files apart.
  SetTime("Odd/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD/a.dbs", 2011, 12, 3, 14, 5, 23);
  SetTime("Odd/\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80/a.dbs", 2012, 1, 4, 8, 0, 0);
  shell_.Disk_ScanRecursiveFiles("C:\\Odd", "*.dbs", {}, true);
  std::vector<std::string> l = shell_.Disk_ScanRecursiveFiles_Lista;
  // With equal paths the sort falls to the stamp after the tab, which puts 2011 before 2012
  // whatever order the folders were read in.
  std::sort(l.begin(), l.end());
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].substr(0, l[0].find('\t')), "C:\\Odd\\????\\a.dbs");
  EXPECT_EQ(l[1].substr(0, l[1].find('\t')), "C:\\Odd\\????\\a.dbs");
  EXPECT_EQ(l[0].substr(l[0].find('\t') + 1, 8), "20111203");
  EXPECT_EQ(l[1].substr(l[1].find('\t') + 1, 8), "20120104");
}
