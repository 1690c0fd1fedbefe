#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/adds_core.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "test_support/child_run.h"
#include "test_support/drives.h"
#include "test_support/released_together.h"

namespace fs = std::filesystem;

namespace {}  // namespace

using FileWholeTest = MappedDriveTest;

TEST_F(FileWholeTest, SaveAppendAndReadKeepExactBytes) {
  std::string f = Path("f.txt");
  EXPECT_TRUE(AddsCore::File_SaveBinary(f, "abc"));
  EXPECT_TRUE(AddsCore::File_AppendBinary(f, "def"));
  EXPECT_EQ(ReadBytes(f), "abcdef");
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
  EXPECT_EQ(ReadBytes(f), "nuevo");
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
  EXPECT_EQ(ReadBytes(Path("Nuevo/Sub/f.txt")), "abc");

  AddsCore::File_AppendBinary("C:\\Otro\\log.txt", "1", false, saved);
  AddsCore::File_AppendBinary("C:\\Otro\\log.txt", "2", true, saved);  // the flag has no effect
  EXPECT_EQ(ReadBytes(Path("Otro/log.txt")), "12");

  AddsCore::File_SaveBinary(Path("posix/a/b.txt"), "p");
  EXPECT_EQ(ReadBytes(Path("posix/a/b.txt")), "p");

  // A bare name lies in the current folder; no folder is made for it.
  Chdir();
  AddsCore::File_SaveBinary("f.txt", "cwd");
  EXPECT_EQ(ReadBytes(Path("f.txt")), "cwd");
  size_t entries = 0;
  for (auto it = fs::directory_iterator(dir_); it != fs::directory_iterator(); ++it) ++entries;
  EXPECT_EQ(entries, 5u);  // unc, Nuevo, Otro, posix, f.txt
}

TEST_F(FileWholeTest, SaveUnderAnExistingFolderWrittenInOtherCase) {
  fs::create_directories(Path("Ostrevo/Cias"));
  AddsCore::File_SaveBinary("C:\\OSTREVO\\cias\\Master.lst", "l");
  EXPECT_EQ(ReadBytes(Path("Ostrevo/Cias/Master.lst")), "l");
  EXPECT_FALSE(fs::exists(Path("OSTREVO")));
}

namespace {

// The temporary files of saves of f.txt lying in the folder.
std::vector<std::string> TempsOf(const fs::path& dir, const std::string& name) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind("." + name + ".tmp", 0) == 0) out.push_back(n);
  }
  return out;
}

}  // namespace

// A save killed before its rename leaves its temporary file; the next save
// of the same file removes it.  Only our own temporary names for that file
// are touched, and not one that a running save still holds.
TEST_F(FileWholeTest, NextSaveRemovesTheLeftoversOfEarlierSavesOfTheFile) {
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {".f.txt.tmp123", true}, {".f.txt.tmp9", true},       {".f.txt.tmp", false},
      {".f.txt.tmpx1", false}, {".f.txt.tmp12.bak", false}, {"f.txt.tmp12", false},
      {".g.txt.tmp12", false}, {".f.txt.tmp5.tmp1", false}, {"..f.txt.tmp1", false},
      {".F.TXT.tmp1", false},  {".xf.txt.tmp1", false},     {".f.txt.tmp 1", false},
  };
  for (const auto& c : cases) Touch(c.name);
  fs::create_directory(Path(".f.txt.tmp77"));  // a folder of that name is no leftover
  fs::create_symlink("f.txt", Path(".f.txt.tmp78"));
  // A save still running holds its temporary file.
  Touch(".f.txt.tmp555");
  int held = ::open(Path(".f.txt.tmp555").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  bool saved = false;
  AddsCore::File_SaveBinary(Path("f.txt"), "nuevo", saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(Path("f.txt")), "nuevo");
  for (const auto& c : cases) EXPECT_EQ(fs::exists(Path(c.name)), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(Path(".f.txt.tmp77")));
  EXPECT_TRUE(fs::is_symlink(Path(".f.txt.tmp78")));
  EXPECT_TRUE(fs::exists(Path(".f.txt.tmp555")));

  ::close(held);  // that save is gone now
  AddsCore::File_SaveBinary(Path("f.txt"), "otro", saved);
  EXPECT_FALSE(fs::exists(Path(".f.txt.tmp555")));
  EXPECT_EQ(ReadBytes(Path("f.txt")), "otro");
}

// Real saves killed at random points: whatever the kills leave, at most one
// temporary file lies beside the file, and the next save leaves none.
TEST_F(FileWholeTest, SavesKilledHalfWayLeaveAtMostOneTemporaryFile) {
  const std::string f = Path("big.dat");
  const std::string padding(1 << 20, 'x');
  for (int round = 0; round < 20; ++round) {
    const std::string mark = "ronda " + std::to_string(round) + "\n";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) AddsCore::File_SaveBinary(f, mark + padding);
    }
    // Once this child has finished one save, it has also cleared what the
    // ones before it left; then it is killed somewhere in a later save.
    for (int i = 0; i < 20000 && ReadBytes(f).rfind(mark, 0) != 0; ++i) ::usleep(500);
    ::usleep(static_cast<useconds_t>(round * 97 % 3000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(ReadBytes(f).rfind(mark, 0), 0u) << "the child never saved";
    EXPECT_LE(TempsOf(dir_, "big.dat").size(), 1u) << round;
    EXPECT_EQ(fs::file_size(f), mark.size() + padding.size());  // never half a file
  }
  AddsCore::File_SaveBinary(f, "fin");
  EXPECT_TRUE(TempsOf(dir_, "big.dat").empty());
  EXPECT_EQ(ReadBytes(f), "fin");
}

// Two programs saving one file at the same time: the clean-up of one never
// takes the other's save in progress for a leftover, so every save lands.
TEST_F(FileWholeTest, ConcurrentSavesOfOneFileAllSucceed) {
  const std::string f = Path("shared.ini");
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = ::fork();
    ASSERT_GE(kids[k], 0);
    if (kids[k] == 0) {
      int failed = 0;
      const std::string content(64 * 1024, static_cast<char>('a' + k));
      for (int i = 0; i < 150; ++i) {
        bool saved = false;
        AddsCore::File_SaveBinary(f, content, saved);
        if (!saved) ++failed;
      }
      ::_exit(failed > 100 ? 100 : failed);
    }
  }
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that failed";
  }
  EXPECT_TRUE(TempsOf(dir_, "shared.ini").empty());
  EXPECT_EQ(fs::file_size(f), 64u * 1024);
}

namespace {

// The entries of a folder, names only, sorted.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// A save through a symbolic link replaces the file the link names (a shared
// configuration, say) and leaves the link as it was, whichever saver writes.
TEST_F(FileWholeTest, SavesThroughALinkReplaceTheFileItNames) {
  const std::string F = "\xF4", R = "\xF5";
  fs::create_directories(Path("shared"));
  fs::create_directories(Path("prog"));
  fs::create_directories(Path("mid"));
  WriteBytes(Path("shared/Travesol.ini"), "[General]\r\nk=viejo\r\n");
  fs::permissions(Path("shared/Travesol.ini"), fs::perms::owner_read | fs::perms::owner_write);
  WriteBytes(Path("shared/Empresas.dbs"), "001" + F + "Vieja" + F + R);
  WriteBytes(Path("shared/f.txt"), "viejo");
  // A relative link; a chain of an absolute link to a relative one read
  // from its own folder; a plain absolute link.
  fs::create_symlink("../shared/Travesol.ini", Path("prog/Travesol.ini"));
  fs::create_symlink(Path("mid/empresas"), Path("prog/Empresas.dbs"));
  fs::create_symlink("../shared/Empresas.dbs", Path("mid/empresas"));
  fs::create_symlink(Path("shared/f.txt"), Path("prog/f.txt"));

  bool saved = false;
  EXPECT_TRUE(AddsCore::File_SaveBinary("C:\\prog\\f.txt", "nuevo", saved));
  EXPECT_TRUE(saved);
  AddsCore ini;
  ini.INI_SetFileName("C:\\prog\\Travesol.ini");
  ini.INI_PutString("General", "k", "nuevo");
  FileDBTable t;
  t.Set(0, 0, "001");
  t.Set(0, 1, "Nueva");
  EXPECT_TRUE(AddsFileDB::FileDB_Grabar("C:\\prog\\Empresas.dbs", t));

  EXPECT_EQ(ReadBytes(Path("shared/f.txt")), "nuevo");
  EXPECT_EQ(ReadBytes(Path("shared/Travesol.ini")), "[General]\r\nk=nuevo\r\n");
  EXPECT_EQ(ReadBytes(Path("shared/Empresas.dbs")), "001" + F + "Nueva" + F + R);
  EXPECT_EQ(fs::status(Path("shared/Travesol.ini")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  for (const char* link : {"prog/Travesol.ini", "prog/Empresas.dbs", "mid/empresas", "prog/f.txt"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path(link)))) << link;
  EXPECT_EQ(fs::read_symlink(Path("prog/Travesol.ini")), "../shared/Travesol.ini");
  EXPECT_EQ(fs::read_symlink(Path("mid/empresas")), "../shared/Empresas.dbs");
  // No temporary file is left in either folder.
  EXPECT_EQ(Entries(Path("shared")), (std::vector<std::string>{"Empresas.dbs", "Travesol.ini", "f.txt"}));
  EXPECT_EQ(Entries(Path("prog")), (std::vector<std::string>{"Empresas.dbs", "Travesol.ini", "f.txt"}));
  EXPECT_TRUE(osfile::Replaceable("C:\\prog\\f.txt"));
}

// Links that lead nowhere: one whose folder exists names the file to create;
// one into a missing folder, a loop and a link to a folder save nothing and
// stay links.
TEST_F(FileWholeTest, SavesThroughDanglingLoopingAndFolderLinks) {
  fs::create_directories(Path("shared"));
  fs::create_directories(Path("prog"));
  fs::create_symlink("../shared/nuevo.txt", Path("prog/nuevo.txt"));
  fs::create_symlink("../nohay/x.txt", Path("prog/lejos.txt"));
  fs::create_symlink("bucle", Path("prog/bucle"));
  fs::create_symlink("../shared", Path("prog/carpeta"));

  bool saved = false;
  AddsCore::File_SaveBinary("C:\\prog\\nuevo.txt", "creado", saved);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadBytes(Path("shared/nuevo.txt")), "creado");
  for (const char* name : {"lejos.txt", "bucle", "carpeta"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(AddsCore::File_SaveBinary(std::string("C:\\prog\\") + name, "x", saved));
    EXPECT_FALSE(saved);
  }
  EXPECT_FALSE(fs::exists(Path("nohay")));
  for (const char* link : {"prog/nuevo.txt", "prog/lejos.txt", "prog/bucle", "prog/carpeta"})
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path(link)))) << link;
  EXPECT_EQ(Entries(Path("prog")), (std::vector<std::string>{"bucle", "carpeta", "lejos.txt", "nuevo.txt"}));
  EXPECT_EQ(Entries(Path("shared")), (std::vector<std::string>{"nuevo.txt"}));
}

// The temporary of a save lies beside the file the link names: a file whose
// folder cannot be written cannot be replaced, whatever the link's folder.
TEST_F(FileWholeTest, ALinkIntoAFolderThatCannotBeWrittenIsNotReplaceable) {
  fs::create_directories(Path("ro"));
  WriteBytes(Path("ro/f.ini"), "viejo");
  fs::create_symlink(Path("ro/f.ini"), Path("f.ini"));
  EXPECT_TRUE(osfile::Replaceable(Path("f.ini")));
  UnwritableFolder readOnly(Path("ro"));
  if (!readOnly.made()) GTEST_SKIP() << "no folder can be made unwritable here";
  EXPECT_FALSE(osfile::Replaceable(Path("f.ini")));
  bool saved = true;
  AddsCore::File_SaveBinary(Path("f.ini"), "nuevo", saved);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Path("f.ini"))));
  EXPECT_EQ(ReadBytes(Path("ro/f.ini")), "viejo");
}

namespace {

// A native name of exactly `bytes` bytes: "ñ" (two bytes in UTF-8) up to
// an ".ini" ending, one plain letter where the count is odd.
std::string LongName(size_t bytes, char last = 'a') {
  std::string name;
  while (name.size() + 2 + 4 + 1 <= bytes) name += "\xC3\xB1";
  while (name.size() + 4 < bytes) name += last;
  return name + ".ini";
}

}  // namespace

// Names up to the longest a folder takes (about 121 accented letters) are
// saved like any other: the temporary name fits whenever the name does.
TEST_F(FileWholeTest, SavesNamesUpToTheLongestAFolderTakes) {
  for (size_t bytes : {200u, 240u, 241u, 242u, 243u, 248u, 254u, 255u}) {
    SCOPED_TRACE(bytes);
    fs::create_directory(Path("largo"));
    const std::string native = LongName(bytes);
    ASSERT_EQ(native.size(), bytes);
    const std::string suite = "C:\\largo\\" + win1252::FromUtf8(native);
    bool saved = false;
    EXPECT_TRUE(AddsCore::File_SaveBinary(suite, "uno", saved));
    EXPECT_TRUE(saved);
    AddsCore::File_SaveBinary(suite, "dos", saved);  // replacing an existing file
    EXPECT_TRUE(saved);
    EXPECT_EQ(AddsCore::File_ReadBinary(suite), "dos");
    EXPECT_EQ(Entries(Path("largo")), (std::vector<std::string>{native}));
    fs::remove_all(Path("largo"));
  }
  // A name the folder does not take is not saved, and says so.
  bool saved = true;
  EXPECT_TRUE(AddsCore::File_SaveBinary("C:\\" + win1252::FromUtf8(LongName(256)), "x", saved));
  EXPECT_FALSE(saved);
}

// The clean-up of a long name's leftovers knows them by their cut form: it
// removes what a killed save of that file left, and not what a save of
// another long name beginning the same way left.
TEST_F(FileWholeTest, NextSaveOfALongNameRemovesOnlyItsOwnLeftovers) {
  const std::string mine = Path(LongName(250, 'a'));
  const std::string other = Path(LongName(250, 'b'));  // the same first 244 bytes
  std::vector<std::string> leftovers;
  for (const std::string& target : {mine, mine, other}) {
    const std::string temp = posix_io::TempBeside(target, ".tmp");
    ASSERT_LE(fs::path(temp).filename().string().size(), static_cast<size_t>(NAME_MAX));
    WriteBytes(temp, "de una grabacion que no termino");
    ASSERT_TRUE(fs::exists(temp));
    leftovers.push_back(temp);
  }
  const std::string stem = posix_io::TempStem(fs::path(mine).filename().string(), ".tmp");
  WriteBytes(Path(stem + "x1"), "no es de la forma");
  bool saved = false;
  AddsCore::File_SaveBinary(ospath::SuiteForm(mine), "nuevo", saved);
  EXPECT_TRUE(saved);
  EXPECT_FALSE(fs::exists(leftovers[0]));
  EXPECT_FALSE(fs::exists(leftovers[1]));
  EXPECT_TRUE(fs::exists(leftovers[2]));
  EXPECT_TRUE(fs::exists(Path(stem + "x1")));
  EXPECT_EQ(ReadBytes(mine), "nuevo");
}

// A new file is made only where nothing holds its name, and whole: a name
// that anything holds is left as it is (EEXIST), a link there is not
// followed, and a FIFO is not opened.
TEST_F(FileWholeTest, CreateNewMakesAFileWholeOnlyWhereNoNameIs) {
  std::ofstream(Path("held.txt")) << "old";
  fs::create_symlink("nowhere", Path("dangling"));
  fs::create_symlink("held.txt", Path("linked"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directory(Path("dir"));
  ASSERT_TRUE(osfile::WriteAtomic(Path(W("AÑO.TXT")), "old"));
  // The suite's texts as a program gives them: another case of a name
  // that is there reaches it, as on Windows.
  for (const std::string& name :
       std::vector<std::string>{"held.txt", "HELD.TXT", "dangling", "linked", "fifo", "dir", W("año.txt")}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(osfile::CreateNew(Path(name), "new"));
    EXPECT_EQ(errno, EEXIST);
  }
  EXPECT_EQ(ReadBytes(Path("held.txt")), "old");
  std::string text;
  EXPECT_EQ(osfile::ReadAll(Path(W("AÑO.TXT")), text), osfile::ReadStatus::Ok);
  EXPECT_EQ(text, "old");
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  EXPECT_TRUE(fs::is_fifo(Path("fifo")));

  const mode_t mask = ::umask(022);
  ::umask(mask);
  for (const std::string& name : std::vector<std::string>{"nuevo.txt", W("ñandú.txt")}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(osfile::CreateNew(Path(name), "abc"));
    EXPECT_EQ(osfile::ReadAll(Path(name), text), osfile::ReadStatus::Ok);
    EXPECT_EQ(text, "abc");
    struct stat st {};
    ASSERT_EQ(::stat(ospath::Native(Path(name)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(st.st_nlink, 1u);  // the temporary it was made from is gone
  }
  EXPECT_FALSE(osfile::CreateNew(Path("nuevo.txt"), "otro"));
  EXPECT_EQ(ReadBytes(Path("nuevo.txt")), "abc");

  // A maker that may not write the folder makes nothing, and leaves nothing.
  if (::geteuid() == 0) {
    fs::create_directory(Path("ajena"));
    const auto made = testing_support::RunInChild(
        [&] {
          const bool ok = osfile::CreateNew(Path("ajena/x.txt"), "abc");
          return std::string(ok ? "made" : "refused ") + std::to_string(errno);
        },
        {.asOtherUser = true});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, "refused " + std::to_string(EACCES));
    EXPECT_TRUE(fs::is_empty(Path("ajena")));
  }
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// Makers of one name at once: one makes it, the other finds it taken; and
// a maker killed at any moment leaves the name absent or whole, and at
// most its temporary, which the next maker of the series removes.
TEST_F(FileWholeTest, CreateNewOfOneNameAtOnceOrKilledNeverLeavesHalfAFile) {
  const std::string big(1 << 20, 'x');
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const std::string name = Path("copia" + std::to_string(round) + ".tvb");
    const bool kill = round % 2 == 1;
    auto make = [&](char mark) {
      return [&, mark] {
        const std::string bytes = std::string(1, mark) + big;
        if (osfile::CreateNew(name, bytes, Path("copia.tvb"))) return std::string(1, mark);
        return errno == EEXIST ? std::string("taken") : "failed " + std::to_string(errno);
      };
    };
    const auto runs =
        testing_support::RunReleasedTogether({make('a'), make('b')}, [&](const std::vector<pid_t>& kids) {
          if (!kill) return;
          ::usleep(static_cast<useconds_t>(round * 211 % 4000));
          ::kill(kids[0], SIGKILL);
        });
    const std::string now = fs::exists(name) ? ReadBytes(name) : "";
    if (!kill) {
      EXPECT_EQ(runs[0].said.size() + runs[1].said.size(), 1 + 5) << runs[0].said << " " << runs[1].said;
    }
    for (const auto& r : runs) {
      if (r.said.size() == 1) {
        EXPECT_EQ(now, r.said + big);  // the one that made it
      }
      EXPECT_TRUE(r.said.empty() || r.said.size() == 1 || r.said == "taken") << r.said;
    }
    if (!now.empty()) {
      EXPECT_EQ(now.size(), 1 + big.size());
    }
    EXPECT_LE(TempsOf(dir_, "copia.tvb").size(), 1u);
  }
  EXPECT_TRUE(osfile::CreateNew(Path("copia-fin.tvb"), "fin", Path("copia.tvb")));
  EXPECT_TRUE(TempsOf(dir_, "copia.tvb").empty());
}
