#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/adds_core.h"
#include "core/os_path.h"
#include "core/win1252.h"
#include "file_test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& native) {
  std::ifstream in(native, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

using FileWholeTest = MappedDriveTest;

TEST_F(FileWholeTest, SaveAppendAndReadKeepExactBytes) {
  std::string f = Path("f.txt");
  EXPECT_TRUE(AddsCore::File_SaveBinary(f, "abc"));
  EXPECT_TRUE(AddsCore::File_AppendBinary(f, "def"));
  EXPECT_EQ(Slurp(f), "abcdef");
  EXPECT_EQ(AddsCore::File_ReadBinary(f), "abcdef");

  // Line breaks of every kind, NUL and accented letters, one byte each.
  std::string mixed = W("ñé") + std::string("\r\nx\ry\n\0z", 9);
  AddsCore::File_SaveBinary(f, mixed);
  EXPECT_EQ(fs::file_size(f), mixed.size());
  for (bool ro : {false, true})
    for (bool bin : {false, true}) EXPECT_EQ(AddsCore::File_ReadBinary(f, ro, bin), mixed) << ro << bin;

  AddsCore::File_SaveBinary(f, "");
  EXPECT_TRUE(fs::exists(f));
  EXPECT_EQ(fs::file_size(f), 0u);
}

TEST_F(FileWholeTest, ReadTellsMissingFromUnreadable) {
  std::string missing = Path("nada.txt");
  for (bool ro : {false, true})
    for (bool bin : {false, true}) EXPECT_EQ(AddsCore::File_ReadBinary(missing, ro, bin), "");
  EXPECT_FALSE(fs::exists(missing));  // reading never creates the file

  osfile::ReadStatus st;
  EXPECT_EQ(AddsCore::File_ReadBinary(missing, st), "");
  EXPECT_EQ(st, osfile::ReadStatus::Missing);

  std::string empty = Path("vacio.txt");
  std::ofstream(empty).close();
  EXPECT_EQ(AddsCore::File_ReadBinary(empty, st), "");
  EXPECT_EQ(st, osfile::ReadStatus::Ok);

  // A folder given as a file name exists but cannot be read as one.
  fs::create_directory(Path("carpeta"));
  EXPECT_EQ(AddsCore::File_ReadBinary(Path("carpeta"), st), "");
  EXPECT_EQ(st, osfile::ReadStatus::Unreadable);

  // A link that leads nowhere readable (a loop) exists but cannot be read.
  fs::create_symlink("bucle", Path("bucle"));
  EXPECT_EQ(AddsCore::File_ReadBinary(Path("bucle"), st), "");
  EXPECT_EQ(st, osfile::ReadStatus::Unreadable);

  if (::geteuid() != 0) {  // root reads through any permission
    std::string locked = Path("locked.ini");
    AddsCore::File_SaveBinary(locked, "[a]\r\nk=v\r\n");
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(AddsCore::File_ReadBinary(locked, st), "");
    EXPECT_EQ(st, osfile::ReadStatus::Unreadable);
  }
}

TEST_F(FileWholeTest, ReadOfAReadOnlyFileWithDefaultFlagsSucceeds) {
  std::string f = Path("ro.txt");
  AddsCore::File_SaveBinary(f, "contenido");
  fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  auto before = fs::last_write_time(f);
  EXPECT_EQ(AddsCore::File_ReadBinary(f), "contenido");  // ReadOnly false: still read-only access
  EXPECT_EQ(fs::last_write_time(f), before);
}

TEST_F(FileWholeTest, SaveReplacesWholeThroughRenameAndReportsTheTruth) {
  std::string f = Path("servicio.tti");
  AddsCore::File_SaveBinary(f, std::string(10000, 'x'));
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::ifstream oldReader(f, std::ios::binary);  // opened on the old file

  bool saved = false;
  EXPECT_TRUE(AddsCore::File_SaveBinary(f, "nuevo", saved));
  EXPECT_TRUE(saved);
  EXPECT_EQ(Slurp(f), "nuevo");
  // The old file was replaced, not truncated in place: a reader that had it
  // open still sees it whole.
  std::stringstream ss;
  ss << oldReader.rdbuf();
  EXPECT_EQ(ss.str().size(), 10000u);
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // A folder in the way: nothing written, the documented answer stays true.
  fs::create_directory(Path("dir.txt"));
  EXPECT_TRUE(AddsCore::File_SaveBinary(Path("dir.txt"), "x", saved));
  EXPECT_FALSE(saved);
  EXPECT_TRUE(fs::is_directory(Path("dir.txt")));
  EXPECT_TRUE(AddsCore::File_AppendBinary(Path("dir.txt"), "x", false, saved));
  EXPECT_FALSE(saved);
  // An unmapped drive cannot be written either.
  EXPECT_TRUE(AddsCore::File_SaveBinary("Q:\\x.txt", "x", saved));
  EXPECT_FALSE(saved);
}

TEST_F(FileWholeTest, SaveAndAppendCreateMissingFolders) {
  bool saved = false;
  AddsCore::File_SaveBinary("C:\\Nuevo\\Sub\\f.txt", "abc", saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(Slurp(Path("Nuevo/Sub/f.txt")), "abc");

  AddsCore::File_AppendBinary("C:\\Otro\\log.txt", "1", false, saved);
  AddsCore::File_AppendBinary("C:\\Otro\\log.txt", "2", true, saved);  // the flag has no effect
  EXPECT_EQ(Slurp(Path("Otro/log.txt")), "12");

  AddsCore::File_SaveBinary(Path("posix/a/b.txt"), "p");
  EXPECT_EQ(Slurp(Path("posix/a/b.txt")), "p");

  // A bare name lies in the current folder; no folder is made for it.
  Chdir();
  AddsCore::File_SaveBinary("f.txt", "cwd");
  EXPECT_EQ(Slurp(Path("f.txt")), "cwd");
  size_t entries = 0;
  for (auto it = fs::directory_iterator(dir_); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 5u);  // unc, Nuevo, Otro, posix, f.txt
}

TEST_F(FileWholeTest, SaveUnderAnExistingFolderWrittenInOtherCase) {
  fs::create_directories(Path("Ostrevo/Cias"));
  AddsCore::File_SaveBinary("C:\\OSTREVO\\cias\\Master.lst", "l");
  EXPECT_EQ(Slurp(Path("Ostrevo/Cias/Master.lst")), "l");
  EXPECT_FALSE(fs::exists(Path("OSTREVO")));
}
