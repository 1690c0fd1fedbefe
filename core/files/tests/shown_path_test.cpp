// The form in which messages show paths: the control room's drive and
// share forms where a path lies in a mapped folder, "\" separators
// everywhere, whatever form the path was built in.
#include "core/files/shown_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/drives.h"

namespace {

// The scratch folder is "C:", its "datos" folder "D:", its "floppy" "A:"
// (mapped as "a"); the share "\\PC1\Ostrevo" stands for a folder outside them.
class ShownPathTest : public DriveTest {
 protected:
  std::string ExtraDrives() const override { return "D=" + Path("datos") + ";a=" + Path("floppy"); }
  void SetUp() override {
    DriveTest::SetUp();
    ::setenv("OSTREVO_SHARES", "PC1/Ostrevo=/srv/ostrevo-share", 1);
    ospath::ReloadMaps();
  }
  void TearDown() override {
    ::unsetenv("OSTREVO_SHARES");
    DriveTest::TearDown();
  }
  // A native path below the scratch folder in its suite form.
  std::string Suite(const std::string& rel) { return ospath::SuiteForm(Path(rel)); }
};

TEST_F(ShownPathTest, EveryFormOfAPathIsShownInOne) {
  const std::string w = win1252::FromUtf8("Año\\Cañada");
  struct Case {
    std::string why, path, shown;
  } cases[] = {
      {"the control room's form stays", "C:\\Ostrevo\\Cias\\x.xls", "C:\\Ostrevo\\Cias\\x.xls"},
      {"a drive with slashes", "c:/Ostrevo//Cias/./x.xls", "c:\\Ostrevo\\Cias\\x.xls"},
      {"a drive's root", "A:", "A:\\"},
      {"dots taken out by the text", "C:\\Ostrevo\\Cias\\ToCalvaro\\..\\..\\Cias\\x.xls",
       "C:\\Ostrevo\\Cias\\x.xls"},
      {"no climbing above a drive", "C:\\..\\..\\x", "C:\\x"},
      {"a share", "\\\\PC1\\Ostrevo\\Cias\\", "\\\\PC1\\Ostrevo\\Cias\\"},
      {"a native folder, \"\\\" and a name", Path("Ostrevo/Cias") + "\\20101018175245.xls",
       "C:\\Ostrevo\\Cias\\20101018175245.xls"},
      {"a native folder in suite form", Suite("Ostrevo/Cias/"), "C:\\Ostrevo\\Cias\\"},
      {"a drive's own folder", dir_.string(), "C:\\"},
      {"the deepest drive holding it", Path("datos/x.txt"), "D:\\x.txt"},
      {"a letter mapped in lower case", Path("floppy") + "\\r.xls", "A:\\r.xls"},
      {"inside a share", "/srv/ostrevo-share/Cias\\Master.lst", "\\\\PC1\\Ostrevo\\Cias\\Master.lst"},
      {"a development folder", Path("Ostrevo/Cias/ToCalvaro") + "\\..\\..\\Cias\\x.xls",
       "C:\\Ostrevo\\Cias\\x.xls"},
      {"outside every drive", "/srv/otro/Cias\\x.xls", "\\srv\\otro\\Cias\\x.xls"},
      {"a name outside Windows-1252", ospath::SuiteForm(Path("Отчёты")) + "\\x.xls", "C:\\??????\\x.xls"},
      {"a name in Windows-1252", Suite("Año") + "\\x.xls", win1252::FromUtf8("C:\\Año\\x.xls")},
      {"a folder whose name holds \"\\\"", ospath::SuiteForm(Path("Año\\Cañada")) + "\\x.xls",
       "C:\\" + w + "\\x.xls"},
      {"a name with a dot in it", Path(".ostrevo/x..y"), "C:\\.ostrevo\\x..y"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why + ": " + c.path);
    EXPECT_EQ(ospath::ShownPath(c.path), c.shown);
    // Shown once, shown the same again.
    EXPECT_EQ(ospath::ShownPath(ospath::ShownPath(c.path)), c.shown);
  }
}

// Showing a path is no resolving: the part of it below a drive is never
// taken for a folder of this machine's root with that spelling.
TEST_F(ShownPathTest, ShowingAPathInsideADriveLeadsNoOtherPathToIt) {
  std::filesystem::create_directories(Path("Отчёты"));
  EXPECT_EQ(ospath::ShownPath(ospath::SuiteForm(Path("Отчёты")) + "\\x.xls"), "C:\\??????\\x.xls");
  EXPECT_NE(ospath::Native("\\??????"), "/Отчёты");
  EXPECT_NE(ospath::Native("\\??????\\x.xls"), "/Отчёты/x.xls");
  // The folder itself is still reached by its own suite form.
  EXPECT_EQ(ospath::Native(ospath::SuiteForm(Path("Отчёты"))), Path("Отчёты"));
}

// A native path is shown as its suite form would be, and showing it leaves
// nothing behind: a folder of the same spelling given later is still the
// one its suite form leads to.
TEST_F(ShownPathTest, ANativePathIsShownAsItIsAndLeavesNoSpellingBehind) {
  std::filesystem::create_directories(Path("Петр"));
  std::filesystem::create_directories(Path("Иван"));
  struct Case {
    std::string why, native, shown;
  } cases[] = {
      {"a file in a folder outside Windows-1252", Path("Петр/x.ini"), "C:\\????\\x.ini"},
      {"that folder, with its final separator", Path("Петр/"), "C:\\????\\"},
      {"a name holding \"\\\"", Path("Año\\Cañada/x.xls"), win1252::FromUtf8("C:\\Año\\Cañada\\x.xls")},
      {"the deepest drive holding it", Path("datos/./x.txt"), "D:\\x.txt"},
      {"inside a share", "/srv/ostrevo-share/Cias/../Master.lst", "\\\\PC1\\Ostrevo\\Master.lst"},
      {"outside every drive", "/srv/otro/Cias/x.xls", "\\srv\\otro\\Cias\\x.xls"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why + ": " + c.native);
    EXPECT_EQ(ospath::ShownNativePath(c.native), c.shown);
  }
  // Outside every drive its suite text is shown, and no spelling is kept
  // of it: the sibling of the same spelling given later is still reached
  // by its own suite form.
  ::setenv("OSTREVO_DRIVES", ("D=" + Path("datos")).c_str(), 1);
  ospath::ReloadMaps();
  std::string outside = win1252::FromUtf8(Path("Петр"));
  std::replace(outside.begin(), outside.end(), '/', '\\');
  EXPECT_EQ(ospath::ShownNativePath(Path("Петр")), outside);
  EXPECT_EQ(ospath::ShownNativePath(Path("Петр/x.ini")), outside + "\\x.ini");
  EXPECT_EQ(ospath::Native(ospath::SuiteForm(Path("Иван"))), Path("Иван"));
  EXPECT_EQ(ospath::Native(ospath::SuiteForm(Path("Иван")) + "\\x.ini"), Path("Иван/x.ini"));
}

TEST_F(ShownPathTest, ARelativePathIsShownFromTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::create_directories(Path("Ostrevo"));
  std::filesystem::current_path(Path("Ostrevo"));
  EXPECT_EQ(ospath::ShownPath("Cias\\Master.lst"), "C:\\Ostrevo\\Cias\\Master.lst");
  EXPECT_EQ(ospath::ShownPath(".\\spread32.exe"), "C:\\Ostrevo\\spread32.exe");
  EXPECT_EQ(ospath::ShownPath("..\\x"), "C:\\x");
  std::filesystem::current_path(before);
}

}  // namespace
