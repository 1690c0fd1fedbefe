#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "core/adds_core.h"
#include "core/files/os_path.h"
#include "test_support/drives.h"

namespace fs = std::filesystem;

class FileFoldersTest : public MappedDriveTest {
 protected:
  AddsCore adds;
};

TEST_F(FileFoldersTest, CreatesEveryLevelBelowTheRoot) {
  struct Case {
    std::string path;
    int levels;
    std::vector<std::string> created;  // native, relative to the scratch folder
  } cases[] = {
      {"C:\\Suite\\Datos", 2, {"Suite", "Suite/Datos"}},
      {"C:\\Suite\\Datos\\", 2, {"Suite/Datos"}},  // again: nothing changes
      {"C:\\", 0, {}},
      {"C:", 0, {}},
      {"\\\\server\\share\\", 0, {}},
      {"\\\\server\\share", 0, {}},
      {"\\\\server\\share\\Suite\\Hist", 2, {"unc/Suite", "unc/Suite/Hist"}},
      {"C:\\A/B\\C", 3, {"A/B/C"}},  // either separator
      {"Q:\\Sin\\Mapa", 2, {}},      // unmapped drive: levels counted, nothing made
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddsCore::Disk_CrearRutaDirectorios(c.path), c.levels) << c.path;
    for (const auto& rel : c.created) EXPECT_TRUE(fs::is_directory(Path(rel))) << c.path << " " << rel;
  }
  // A relative path lies in the current folder.
  Chdir();
  EXPECT_EQ(AddsCore::Disk_CrearRutaDirectorios("Datos"), 1);
  EXPECT_EQ(AddsCore::Disk_CrearRutaDirectorios("Eventos\\Nuevos\\PData"), 3);
  EXPECT_TRUE(fs::is_directory(Path("Eventos/Nuevos/PData")));
  // A POSIX path: every component below "/" is a level.
  std::string deep = Path("p/q");
  int expected = 0;
  for (const auto& part : fs::path(deep).relative_path()) expected += !part.empty();
  EXPECT_EQ(AddsCore::Disk_CrearRutaDirectorios(deep), expected);
  EXPECT_TRUE(fs::is_directory(deep));
}

TEST_F(FileFoldersTest, ALevelThatCannotBeMadeDoesNotStopTheWalk) {
  Touch("Bloqueo");  // a file where a folder should be
  EXPECT_EQ(AddsCore::Disk_CrearRutaDirectorios("C:\\Bloqueo\\Sub"), 2);
  EXPECT_TRUE(fs::is_regular_file(Path("Bloqueo")));
  // An existing folder written in another case is used, not duplicated.
  fs::create_directories(Path("Ostrevo/Eventos"));
  EXPECT_EQ(AddsCore::Disk_CrearRutaDirectorios("C:\\OSTREVO\\EVENTOS\\Nuevos"), 3);
  EXPECT_TRUE(fs::is_directory(Path("Ostrevo/Eventos/Nuevos")));
  EXPECT_FALSE(fs::exists(Path("OSTREVO")));
}

TEST_F(FileFoldersTest, CountsMatchingEntriesAndKeepsTheirNames) {
  fs::create_directories(Path("Suite/d.exe"));
  for (const char* f : {"Suite/b.EXE", "Suite/a.exe", "Suite/c.txt", "Suite/.oculto.exe", "Suite/e.exe.bak"})
    Touch(f);

  struct Case {
    std::string mask;
    std::vector<std::string> names;
  } cases[] = {
      {"*.exe", {".oculto.exe", "a.exe", "b.EXE", "d.exe"}},
      {"*.*", {".oculto.exe", "a.exe", "b.EXE", "c.txt", "d.exe", "e.exe.bak"}},
      {"?.txt", {"c.txt"}},
      {"A.EXE", {"a.exe"}},
      {"zz.exe", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::string folder = "C:\\Suite";
    EXPECT_EQ(adds.File_ContarArchivos(folder, c.mask), static_cast<int>(c.names.size())) << c.mask;
    EXPECT_EQ(folder, "C:\\Suite\\");
    EXPECT_EQ(adds.File_ContarArchivos_Lista, c.names) << c.mask;
  }

  // The list always reflects the last listing, also an empty one.
  std::string folder = "C:\\Suite\\";
  EXPECT_EQ(adds.File_ContarArchivos(folder, "*"), 6);
  std::string missing = "C:\\NoExiste";
  EXPECT_EQ(adds.File_ContarArchivos(missing, "*"), 0);
  EXPECT_EQ(missing, "C:\\NoExiste\\");
  EXPECT_TRUE(adds.File_ContarArchivos_Lista.empty());
  std::string unmapped = "Q:\\x";
  EXPECT_EQ(adds.File_ContarArchivos(unmapped, "*"), 0);
}

TEST_F(FileFoldersTest, EmptyFolderIsTheCurrentOneAndAnExactNameFindsOneEntry) {
  Chdir();
  std::string none;
  EXPECT_EQ(adds.File_ContarArchivos(none, "indevelopment.txt"), 0);
  EXPECT_EQ(none, "");  // an empty folder gets no "\"
  Touch("InDevelopment.TXT");
  EXPECT_EQ(adds.File_ContarArchivos(none, "indevelopment.txt"), 1);
  // Names that differ only in case cannot both exist on the control room's
  // file system: an exact name finds one, the one written as asked if any.
  Touch("indevelopment.txt");
  EXPECT_EQ(adds.File_ContarArchivos(none, "indevelopment.txt"), 1);
  EXPECT_EQ(adds.File_ContarArchivos_Lista, std::vector<std::string>{"indevelopment.txt"});
  // A POSIX folder ending in "/" is taken as it is.
  std::string posix = dir_.string() + "/";
  EXPECT_EQ(adds.File_ContarArchivos(posix, "*.txt"), 2);
  EXPECT_EQ(posix, dir_.string() + "/");
}

TEST_F(FileFoldersTest, RandomNamesHaveTheirFormAndDoNotClash) {
  const std::regex form("[A-Z]{8}\\.(lst)?");
  std::set<std::string> seen;
  for (const char* ext : {".lst", "lst", ""}) {
    for (int i = 0; i < 50; ++i) {
      std::string name = AddsCore::File_RandomFileName(ext);
      EXPECT_TRUE(std::regex_match(name, form)) << name;
      EXPECT_EQ(name.substr(9), std::string(ext[0] == '.' ? ext + 1 : ext));
      seen.insert(name.substr(0, 8));
    }
  }
  EXPECT_GT(seen.size(), 140u);  // not one draw repeated

  fs::create_directories(Path("Suite/Cias"));
  Touch("Suite/Cias/a.lst");
  std::string folder = "C:\\Suite\\Cias";
  std::string name = adds.File_RandomFileName(".lst", folder);
  EXPECT_EQ(folder, "C:\\Suite\\Cias\\");
  EXPECT_TRUE(std::regex_match(name, form)) << name;
  EXPECT_FALSE(fs::exists(Path("Suite/Cias/" + name)));
  EXPECT_TRUE(adds.File_ContarArchivos_Lista.empty());
}

TEST(FileNameFromDateTime, IsTheStampOfNowAndHundredths) {
  for (int i = 0; i < 20; ++i) {
    DateTime before = DateTime::Now();
    std::string s = AddsCore::File_FileNameFromDateTime();
    DateTime after = DateTime::Now();
    ASSERT_TRUE(std::regex_match(s, std::regex("[0-9]{16}"))) << s;
    std::string stamp = s.substr(0, 14);
    EXPECT_GE(stamp, AddsCore::Var_DateToString(before));
    EXPECT_LE(stamp, AddsCore::Var_DateToString(after));
  }
}
