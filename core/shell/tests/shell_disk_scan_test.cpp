#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/base/event_pump.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "test_support/temp_dir.h"

namespace fs = std::filesystem;

class DiskScanTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ::setenv("OSTREVO_DRIVES", ("C=" + dir_.string()).c_str(), 1);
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
    pump::SetEventPump({});
    TempDirTest::TearDown();
  }
  void SetTime(const std::string& rel, int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    struct timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ::utimes(Path(rel).c_str(), tv);
  }
  AddsShell shell_;
};

TEST_F(DiskScanTest, FilesComeChildrenFirstAndSkipHiddenEntries) {
  std::vector<std::string> shown;
  int pumped = 0;
  pump::SetEventPump([&] { ++pumped; });
  for (const char* start : {"C:\\Datos\\", "C:\\Datos"}) {
    shown.clear();
    EXPECT_TRUE(
        shell_.Disk_ScanRecursiveFiles(start, "*.dbs", [&](const std::string& s) { shown.push_back(s); }));
    EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista,
              (std::vector<std::string>{"C:\\Datos\\2011-12\\03\\s1.dbs", "C:\\Datos\\2011-12\\03.dbs",
                                        "C:\\Datos\\2011-12\\04.DBS", "C:\\Datos\\2012-01\\01.dbs",
                                        "C:\\Datos\\Empresas.dbs"}));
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
  EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista,
            (std::vector<std::string>{Path("Datos/2011-12/03.dbs"), Path("Datos/2011-12/04.DBS")}));
}

TEST_F(DiskScanTest, DatesAreStampsBelowAndLocaleTextAtTheStart) {
  SetTime("Datos/2011-12/03.dbs", 2011, 12, 3, 23, 59, 59);
  SetTime("Datos/Empresas.dbs", 2011, 12, 3, 14, 5, 23);
  SetTime("Datos/notas.txt", 2011, 12, 3, 0, 0, 0);
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "*.dbs", {}, true);
  auto& l = shell_.Disk_ScanRecursiveFiles_Lista;
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[1], "C:\\Datos\\2011-12\\03.dbs\t20111203235959");
  // The locale's short date with four-digit year, then the long time.
  std::string general = l[4].substr(l[4].find('\t') + 1);
  EXPECT_TRUE(std::regex_match(
      general, std::regex("(03/12/2011 14:05:23|12/03/2011 02:05:23 PM|12/03/2011 14:05:23)")))
      << general;
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "notas.txt", {}, true);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_TRUE(std::regex_match(l[0], std::regex("C:\\\\Datos\\\\notas\\.txt\t(03/12/2011|12/03/2011)")))
      << l[0];
  // The folder list gives the start folder its date alone.
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "", {}, true);
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0], "C:\\Datos\\2011-12\\03");
  EXPECT_EQ(l[3].rfind("C:\\Datos\t", 0), 0u);
}

TEST_F(DiskScanTest, AMissingStartFolderGivesOnlyItsOwnEntry) {
  shell_.Disk_ScanRecursiveFiles("C:\\Datos", "*.dbs");
  ASSERT_FALSE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
  shell_.Disk_ScanRecursiveFiles("C:\\NoHay\\", "*.dbs");
  EXPECT_TRUE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
  shell_.Disk_ScanRecursiveFiles("C:\\NoHay\\", "");
  EXPECT_EQ(shell_.Disk_ScanRecursiveFiles_Lista, std::vector<std::string>{"C:\\NoHay"});
  shell_.Disk_ScanRecursiveFiles("C:\\NoHay\\", "", {}, true);
  EXPECT_TRUE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
  shell_.Disk_ScanRecursiveFiles("Q:\\Datos", "*.dbs");
  EXPECT_TRUE(shell_.Disk_ScanRecursiveFiles_Lista.empty());
}

TEST_F(DiskScanTest, TheListFormFillsAListControl) {
  std::vector<std::string> items = {"viejo"};
  auto clear = [&] { items.clear(); };
  auto add = [&](const std::string& s) { items.push_back(s); };
  EXPECT_TRUE(AddsShell::Disk_ScanRecursiveDirAndOrFiles(clear, add, "C:\\Datos\\2011-12", "*.dbs"));
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\Datos\\2011-12\\03\\s1.dbs", "C:\\Datos\\2011-12\\03.dbs",
                                             "C:\\Datos\\2011-12\\04.DBS"}));
  AddsShell::Disk_ScanRecursiveDirAndOrFiles(clear, add, "C:\\Datos\\2011-12\\", "");
  EXPECT_EQ(items, (std::vector<std::string>{"C:\\Datos\\2011-12\\03", "C:\\Datos\\2011-12"}));
}
