/*
 * Exercises AddsShell::File_Renombrar against real files: DriveTest supplies a scratch folder seen
 * as drive C:, the tests call the rename with suite paths or native ones, then look at the folder
 * itself through Path and ReadBytes. A fake clock stands in for real waiting, so the pauses
 * between attempts can be counted exactly. A refused rename is checked on both sides, source and
 * target.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/base/event_pump.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "test_support/clocks.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

class RenameTest : public DriveTest {
 protected:
  // gtest builds a new fixture for each test, so the readings below count from that test's own
  // start.
  FakeClock clock_;
};

TEST_F(RenameTest, MovesAfterOnePauseAndKeepsTheContent) {
  Make("Recent/Informe.lnk", "link");
  fs::create_directories(Path("Menu/Grupo"));
  // The source is asked for in another letter case than it was made in, so success also shows that
  // the path lookup ignores case.
  EXPECT_TRUE(AddsShell::File_Renombrar("C:\\recent\\INFORME.LNK", "C:\\Menu\\Grupo\\Informe.lnk"));
  EXPECT_EQ(clock_.Now(), 200);
  EXPECT_EQ(ReadBytes(Path("Menu/Grupo/Informe.lnk")), "link");
  EXPECT_FALSE(fs::exists(Path("Recent/Informe.lnk")));
}

TEST_F(RenameTest, ReplacesAnExistingTargetOnlyWhenAsked) {
  Make("a.txt", "nuevo");
  Make("b.txt", "viejo");
  EXPECT_FALSE(AddsShell::File_Renombrar("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(clock_.Now(), 600);  // three attempts, each after its pause
  EXPECT_EQ(ReadBytes(Path("a.txt")), "nuevo");
  EXPECT_EQ(ReadBytes(Path("b.txt")), "viejo");
  // The refused call above left both files in place, so this one differs from it only in the
  // replace flag.
  EXPECT_TRUE(AddsShell::File_Renombrar("C:\\a.txt", "C:\\b.txt", true));
  EXPECT_EQ(ReadBytes(Path("b.txt")), "nuevo");
  EXPECT_FALSE(fs::exists(Path("a.txt")));
}

TEST_F(RenameTest, FailuresLeaveEverythingAsItWas) {
  Make("a.txt", "x");
  struct Case {
    const char* from;
    const char* to;
  } cases[] = {
      {"C:\\nada.txt", "C:\\otra.txt"},   // missing source
      {"C:\\a.txt", "C:\\NoHay\\a.txt"},  // missing target folder
      {"Q:\\a.txt", "C:\\b.txt"},         // unmapped drive
      {"C:\\a.txt", "Q:\\b.txt"},        {"", "C:\\b.txt"},
  };
  // The rows share one a.txt: a row that moved it would spoil the later rows and the checks after
  // the loop.
  for (const auto& c : cases) {
    EXPECT_FALSE(AddsShell::File_Renombrar(c.from, c.to)) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(ReadBytes(Path("a.txt")), "x");
  EXPECT_FALSE(fs::exists(Path("b.txt")));
  EXPECT_FALSE(fs::exists(Path("NoHay")));
}

TEST_F(RenameTest, ANameThatDiffersOnlyInCaseIsTaken) {
  Make("informe.xls", "x");
  EXPECT_TRUE(AddsShell::File_Renombrar("C:\\informe.xls", "C:\\INFORME.XLS"));
  EXPECT_TRUE(fs::exists(Path("INFORME.XLS")));
  // Holds only on a file system that tells case apart; elsewhere the old spelling would still find
  // the renamed file.
  EXPECT_FALSE(fs::exists(Path("informe.xls")));
}

TEST_F(RenameTest, MovesToAnotherFileSystemByCopyAndDelete) {
  struct stat a, b;
  // Equal device numbers mean a plain rename would do, and the copy and delete would go untested.
  if (::stat("/dev/shm", &b) != 0 || ::stat(dir_.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system here";
  char tmpl[] = "/dev/shm/ostrevo-rename-XXXXXX";
  std::string other = ::mkdtemp(tmpl);
  Make("dato.bin", std::string(100000, 'z'));
  ::chmod(Path("dato.bin").c_str(), 0640);
  std::ofstream(other + "/ocupado.bin") << "ocupado";
  EXPECT_FALSE(AddsShell::File_Renombrar(Path("dato.bin"), other + "/ocupado.bin"));
  EXPECT_EQ(ReadBytes(other + "/ocupado.bin"), "ocupado");
  EXPECT_TRUE(AddsShell::File_Renombrar(Path("dato.bin"), other + "/dato.bin"));
  EXPECT_FALSE(fs::exists(Path("dato.bin")));
  EXPECT_EQ(ReadBytes(other + "/dato.bin"), std::string(100000, 'z'));
  struct stat st;
  ::stat((other + "/dato.bin").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Both names are now in the second folder, so this replaces within one file system and leaves
  // ocupado.bin alone there.
  EXPECT_TRUE(AddsShell::File_Renombrar(other + "/dato.bin", other + "/ocupado.bin", true));
  EXPECT_EQ(ReadBytes(other + "/ocupado.bin").size(), 100000u);
  // An original that cannot be deleted keeps its name, and the new name
  // is not left to its copy: every attempt fails alike, and the next
  // call finds nothing of this one in the way.
  Make("fija/dato.bin", "fijo");
  {
    // The inner block ends this object's life before the last rename, which has to delete its
    // source from the same folder.
    UnwritableFolder fixed(Path("fija"));
    if (fixed.made()) {
      EXPECT_FALSE(AddsShell::File_Renombrar(Path("fija/dato.bin"), other + "/fijo.bin"));
      EXPECT_FALSE(fs::exists(other + "/fijo.bin"));
      EXPECT_EQ(ReadBytes(Path("fija/dato.bin")), "fijo");
    }
  }
  EXPECT_TRUE(AddsShell::File_Renombrar(Path("fija/dato.bin"), other + "/fijo.bin"));
  EXPECT_EQ(ReadBytes(other + "/fijo.bin"), "fijo");
  fs::remove(other + "/fijo.bin");
  // No temporary file is left behind.
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(other)) ++n;
  // The one entry is ocupado.bin: dato.bin was renamed onto it and fijo.bin was just removed.
  EXPECT_EQ(n, 1u);
  fs::remove_all(other);
}
