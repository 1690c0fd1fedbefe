// The desktop's records read back by the desktop's own readers, for every
// character a name may hold, and the trash taken by two processes at once.
#include "core/shell/desktop_records.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"
#include "test_support/child_run.h"
#include "test_support/desktop_home.h"
#include "test_support/desktop_records_reader.h"
#include "test_support/file_bytes.h"
#include "test_support/odd_places.h"

namespace fs = std::filesystem;
using testing_support::OddRecordNames;

namespace {

class DesktopRecordsTest : public DesktopHomeTest {
 protected:
  void SetUp() override {
    DesktopHomeTest::SetUp();
    Set("OSTREVO_DRIVES", "C=" + dir_.string());
    ospath::ReloadMaps();
  }
  void TearDown() override {
    DesktopHomeTest::TearDown();
    ospath::ReloadMaps();
  }
  std::string Trash(const std::string& rel = "") const {
    return Path("home/.local/share/Trash") + (rel.empty() ? "" : "/" + rel);
  }
  static std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) names.insert(e.path().filename().string());
    return names;
  }
  // Every entry in the trash has its record and every record its entry;
  // each record as configparser reads it: the trashed entry's name and
  // the path its Path= gives back (percent-decoded).
  std::map<std::string, std::string> TrashedPaths() const {
    std::map<std::string, std::string> paths;
    const std::set<std::string> files = Names(Trash("files"));
    std::set<std::string> expectedInfos;
    for (const auto& f : files) expectedInfos.insert(f + ".trashinfo");
    EXPECT_EQ(Names(Trash("info")), expectedInfos);
    static const std::regex kDate("[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}");
    std::vector<std::string> infos;
    for (const auto& f : files) infos.push_back(Trash("info/" + f + ".trashinfo"));
    const auto read = testing_support::ReadTrashInfos(infos);
    for (const auto& f : files) {
      const auto& r = read.at(Trash("info/" + f + ".trashinfo"));
      EXPECT_TRUE(r.ok) << f << ": " << r.error;
      EXPECT_EQ(r.KeyNames(), (std::vector<std::string>{"Path", "DeletionDate", "Path:decoded"})) << f;
      EXPECT_TRUE(std::regex_match(r["DeletionDate"], kDate)) << r["DeletionDate"];
      paths[f] = r["Path:decoded"];
    }
    return paths;
  }
};

// An entry whose values, program and Exec arguments hold every odd
// character: GLib reads each value back as it was, the entry has one line
// a key, and GLib's launcher starts the program in its folder with the
// arguments.
TEST_F(DesktopRecordsTest, EntryValuesAndExecArgumentsReachTheProgramAsWritten) {
  if (!testing_support::GlibReaderAvailable()) GTEST_SKIP() << "python3-gi is not installed";
  std::vector<std::string> names = OddRecordNames();
  int n = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // GLib takes no entry whose program's path holds "%" (it looks for the
    // program before it undoes "%%"): the program's folder does without.
    std::string folderName = name;
    for (size_t at; (at = folderName.find('%')) != std::string::npos;) folderName.replace(at, 1, "pct");
    const std::string folder = Path(std::to_string(++n) + " " + folderName);
    fs::create_directories(folder);
    const std::string prog = folder + "/prog";
    testing_support::WriteArgvRecorder(prog);
    const std::vector<std::string> args = {prog, name, "", "100%", " lead"};
    const auto exec = desktoprec::ExecValue(args, "%f");
    ASSERT_TRUE(exec.has_value());
    const std::string entry = Path(std::to_string(n) + ".desktop");
    WriteBytes(entry, "[Desktop Entry]\nType=Application\nName=" + desktoprec::KeyFileValue(name) +
                          "\nComment=" + desktoprec::KeyFileValue(name) + "\nExec=" + *exec +
                          "\nPath=" + desktoprec::KeyFileValue(folder) + "\n");
    const std::string text = ReadBytes(entry);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    const std::string doc = Path(name + ".txt");
    const auto r = testing_support::ReadDesktopEntry(entry, "file://" + desktoprec::UriPath(doc),
                                                     Path(std::to_string(n) + ".argv"));
    ASSERT_TRUE(r.ok) << r.error << "\n" << text;
    EXPECT_EQ(r.KeyNames(), (std::vector<std::string>{"Type", "Name", "Comment", "Exec", "Path"}));
    EXPECT_EQ(r["Name"], name);
    EXPECT_EQ(r["Comment"], name);
    EXPECT_EQ(r["Path"], folder);
    std::vector<std::string> want = args;
    want.push_back(doc);
    EXPECT_EQ(r.argv, want) << text;
    // A value read back by the suite's own reader is the same.
    EXPECT_EQ(desktoprec::KeyFileText(desktoprec::KeyFileValue(name)), name);
  }
}

// What no entry can hold gets no Exec at all rather than a wrong one.
TEST_F(DesktopRecordsTest, AnArgumentNoEntryCanHoldGivesNoExec) {
  for (const std::string& bad :
       {std::string("latin1 \xF1"), std::string("cut \xC3"), std::string("nul\0x", 5),
        std::string("surrogate \xED\xA0\x80"), std::string("long \xC0\x80")}) {
    EXPECT_FALSE(desktoprec::ExecValue({"/opt/p", bad}).has_value()) << bad;
    EXPECT_FALSE(desktoprec::ExecValue({bad}, "%f").has_value()) << bad;
  }
  EXPECT_EQ(desktoprec::ExecValue({"/opt/p", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}).value_or("?"),
            "/opt/p \xE2\x82\xAC \xF0\x9F\x98\x80");
}

// Files of every odd name and in every odd place go to the trash, each
// with a record whose Path, percent-decoded, is where it lay.
TEST_F(DesktopRecordsTest, TrashRecordsGiveBackEveryNameAndPlace) {
  std::map<std::string, std::string> contentOf;  // original path -> bytes
  std::vector<std::string> toTrash;
  fs::create_directories(Path("names"));
  std::vector<std::string> names = OddRecordNames();
  names.push_back("pct%41.txt");
  for (const std::string& name : names) {
    const std::string f = Path("names/" + name);
    WriteBytes(f, "name " + name);
    toTrash.push_back(f);
    contentOf[f] = "name " + name;
  }
  // A name longer than the record's name may be, and one not UTF-8.
  for (const std::string& name : {std::string(250, 'l') + ".txt", std::string("latin1 \xF1.txt")}) {
    WriteBytes(Path("names/" + name), name);
    toTrash.push_back(Path("names/" + name));
    contentOf[toTrash.back()] = name;
  }
  testing_support::OddPlaceOptions o;
  o.content = "odd place";
  for (const auto& p : testing_support::MakeOddPlaces(Path("places"), o)) {
    toTrash.push_back(p.file);
    if (p.kind == testing_support::OddKind::Plain || p.kind == testing_support::OddKind::FolderBeyond1252)
      contentOf[p.file] = "odd place";
  }
  // A folder goes whole.
  fs::create_directories(Path("names/carpeta\nnueva/sub"));
  WriteBytes(Path("names/carpeta\nnueva/sub/a"), "a");
  toTrash.push_back(Path("names/carpeta\nnueva"));

  // Through the shell's delete where the suite's text spells the path.
  for (const auto& f : toTrash) {
    const std::string suite = win1252::FromUtf8(f);
    if (win1252::ToUtf8(suite) == f && f.find('\\') == std::string::npos) {
      EXPECT_TRUE(AddsShell::File_Operacion(
          AddsShell::kDelete, AddsShell::kNoConfirmation | AddsShell::kAllowUndo | AddsShell::kNoErrorUi,
          ospath::SuiteForm(f), ""))
          << f;
    } else {
      EXPECT_TRUE(desktoprec::MoveToTrash(f)) << f << ": " << std::strerror(errno);
    }
    EXPECT_FALSE(posix_io::Lstat(f)) << f;
  }
  const auto paths = TrashedPaths();
  std::set<std::string> back;
  for (const auto& [name, path] : paths) {
    back.insert(path);
    if (contentOf.count(path)) {
      EXPECT_EQ(ReadBytes(Trash("files/" + name)), contentOf[path]) << path;
    }
  }
  EXPECT_EQ(back, std::set<std::string>(toTrash.begin(), toTrash.end()));
  EXPECT_EQ(ReadBytes(Trash("files/carpeta\nnueva/sub/a")), "a");
}

// The trash folders that the trash makes are the user's alone; ones that
// exist keep the mode they have.
TEST_F(DesktopRecordsTest, TrashFoldersItMakesArePrivate) {
  const mode_t old = ::umask(022);
  WriteBytes(Path("a.txt"), "a");
  EXPECT_TRUE(desktoprec::MoveToTrash(Path("a.txt")));
  for (const char* sub : {"", "files", "info"}) {
    struct stat st {};
    ASSERT_EQ(::stat(Trash(sub).c_str(), &st), 0) << sub;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << sub;
  }
  struct stat st {};
  ASSERT_EQ(::stat(Trash("info/a.txt.trashinfo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // A trash made before, open to others: left as it is, and used.
  fs::remove_all(Path("home"));
  fs::create_directories(Trash("files"));
  ::chmod(Trash().c_str(), 0755);
  WriteBytes(Path("b.txt"), "b");
  EXPECT_TRUE(desktoprec::MoveToTrash(Path("b.txt")));
  ASSERT_EQ(::stat(Trash().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  ASSERT_EQ(::stat(Trash("info").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(TrashedPaths(), (std::map<std::string, std::string>{{"b.txt", Path("b.txt")}}));
  ::umask(old);
}

// A name in the trash already taken, by an entry left without its record
// or by a record (a link, or one whose entry is still on its way) is
// passed over and left as it is; a move that fails leaves no record.
TEST_F(DesktopRecordsTest, NamesTakenInTheTrashAreLeftAlone) {
  fs::create_directories(Trash("files"));
  fs::create_directories(Trash("info"));
  WriteBytes(Trash("files/huerfano.txt"), "sin registro");
  fs::create_symlink(Path("fuera.trashinfo"), Trash("info/enlace.txt.trashinfo"));
  WriteBytes(Trash("info/ajeno.txt.trashinfo"), "[Trash Info]\nPath=/otro/ajeno.txt\n");
  for (const char* name : {"huerfano.txt", "enlace.txt", "ajeno.txt"}) {
    WriteBytes(Path(name), name);
    EXPECT_TRUE(desktoprec::MoveToTrash(Path(name))) << name;
    EXPECT_EQ(ReadBytes(Trash("files/" + std::string(name) + ".2")), name);
  }
  EXPECT_EQ(ReadBytes(Trash("files/huerfano.txt")), "sin registro");
  EXPECT_EQ(fs::read_symlink(Trash("info/enlace.txt.trashinfo")), Path("fuera.trashinfo"));
  EXPECT_FALSE(fs::exists(Path("fuera.trashinfo")));
  EXPECT_EQ(ReadBytes(Trash("info/ajeno.txt.trashinfo")), "[Trash Info]\nPath=/otro/ajeno.txt\n");
  for (const char* name : {"huerfano.txt.2", "enlace.txt.2", "ajeno.txt.2"}) {
    EXPECT_EQ(
        testing_support::ReadTrashInfo(Trash("info/" + std::string(name) + ".trashinfo"))["Path:decoded"],
        Path(std::string(name, std::strlen(name) - 2)));
  }

  const auto before = Names(Trash("info"));
  errno = 0;
  EXPECT_FALSE(desktoprec::MoveToTrash(Path("no existe.txt")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Names(Trash("info")), before);
  // Trash folders that cannot be made: nothing moves.
  fs::remove_all(Path("home"));
  fs::create_directories(Path("home/.local/share"));
  WriteBytes(Trash(), "un archivo");
  WriteBytes(Path("c.txt"), "c");
  EXPECT_FALSE(desktoprec::MoveToTrash(Path("c.txt")));
  EXPECT_EQ(ReadBytes(Path("c.txt")), "c");
}

// Two programs deleting files of one name to the trash at the same moment:
// every file lies in the trash with its own record, none is lost.
TEST_F(DesktopRecordsTest, TwoProcessesTrashingFilesOfOneNameEachKeepTheirRecord) {
  constexpr int kFiles = 175;
  std::map<std::string, std::string> origin;  // content -> path
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kFiles; ++i) {
      const std::string dir = Path("p" + std::to_string(k) + "/" + std::to_string(i));
      fs::create_directories(dir);
      const std::string content = std::to_string(k) + "-" + std::to_string(i);
      WriteBytes(dir + "/informe.txt", content);
      origin[content] = dir + "/informe.txt";
    }
  fs::create_directories(Trash());
  const auto status = testing_support::RunTogether(2, [&](int k) {
    int failed = 0;
    for (int i = 0; i < kFiles; ++i) {
      const std::string suite = "C:\\p" + std::to_string(k) + "\\" + std::to_string(i) + "\\informe.txt";
      if (!AddsShell::File_Operacion(
              AddsShell::kDelete, AddsShell::kNoConfirmation | AddsShell::kAllowUndo | AddsShell::kNoErrorUi,
              suite, "", {}))
        ++failed;
    }
    return failed;
  });
  EXPECT_EQ(status, (std::vector<int>{0, 0})) << "deletes that failed";
  const auto paths = TrashedPaths();
  EXPECT_EQ(paths.size(), 2u * kFiles);
  for (const auto& [name, path] : paths) {
    const std::string content = ReadBytes(Trash("files/" + name));
    ASSERT_TRUE(origin.count(content)) << name;
    EXPECT_EQ(path, origin[content]) << name;
  }
}

// A program killed anywhere while it deletes to the trash: every file lies
// either where it was or in the trash with its own record; what a kill may
// leave is a record whose file never came (at most one a kill), which
// takes no other file's name.
TEST_F(DesktopRecordsTest, KilledWhileTrashingNoFileIsLost) {
  constexpr int kRounds = 12, kFiles = 40;
  std::map<std::string, std::string> origin;  // content -> path
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string dir = Path("r" + std::to_string(round) + "/" + std::to_string(i));
      fs::create_directories(dir);
      const std::string content = std::to_string(round) + "-" + std::to_string(i);
      WriteBytes(dir + "/dato.txt", content);
      origin[content] = dir + "/dato.txt";
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0; i < kFiles; ++i)
        desktoprec::MoveToTrash(Path("r" + std::to_string(round) + "/" + std::to_string(i) + "/dato.txt"));
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(round * 1777 % 20000));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  std::set<std::string> records;
  for (const auto& n : Names(Trash("info")))
    records.insert(n.substr(0, n.size() - std::strlen(".trashinfo")));
  std::set<std::string> files = Names(Trash("files"));
  std::vector<std::string> infos;
  for (const auto& f : files) {
    EXPECT_TRUE(records.count(f)) << f << " has no record";
    infos.push_back(Trash("info/" + f + ".trashinfo"));
  }
  EXPECT_LE(records.size() - files.size(), static_cast<size_t>(kRounds));
  const auto read = testing_support::ReadTrashInfos(infos);
  std::set<std::string> trashed;
  for (const auto& f : files) {
    const std::string content = ReadBytes(Trash("files/" + f));
    ASSERT_TRUE(origin.count(content)) << f;
    EXPECT_EQ(read.at(Trash("info/" + f + ".trashinfo"))["Path:decoded"], origin[content]) << f;
    trashed.insert(content);
  }
  for (const auto& [content, path] : origin) {
    if (!trashed.count(content)) {
      EXPECT_EQ(ReadBytes(path), content) << path << " is neither where it was nor in the trash";
    }
  }
}

// Another user deleting to his trash from a shared sticky folder: his own
// file goes, with its record; one of somebody else's stays where it is and
// leaves no record behind.
TEST_F(DesktopRecordsTest, AnotherUsersTrashTakesOnlyWhatHeMayMove) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  using testing_support::kOtherGroup;
  using testing_support::kOtherUser;
  ::chmod(dir_.c_str(), 0755);
  fs::create_directories(Path("other/.local/share"));
  for (const char* p : {"other", "other/.local", "other/.local/share"})
    ASSERT_EQ(::chown(Path(p).c_str(), kOtherUser, kOtherGroup), 0);
  fs::create_directories(Path("shared"));
  ::chmod(Path("shared").c_str(), 01777);
  WriteBytes(Path("shared/root.txt"), "root");
  WriteBytes(Path("shared/his.txt"), "his");
  ASSERT_EQ(::chown(Path("shared/his.txt").c_str(), kOtherUser, kOtherGroup), 0);
  Set("XDG_DATA_HOME", Path("other/.local/share"));
  testing_support::ChildRun how;
  how.asOtherUser = true;
  const auto out = testing_support::RunInChild(
      [&] {
        const bool root = desktoprec::MoveToTrash(Path("shared/root.txt"));
        const int err = errno;
        const bool his = desktoprec::MoveToTrash(Path("shared/his.txt"));
        return std::string(root ? "moved" : std::strerror(err)) + "|" + (his ? "moved" : "kept");
      },
      how);
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, std::string(std::strerror(EPERM)) + "|moved");
  EXPECT_EQ(ReadBytes(Path("shared/root.txt")), "root");
  const std::string trash = Path("other/.local/share/Trash");
  EXPECT_EQ(Names(trash + "/files"), (std::set<std::string>{"his.txt"}));
  EXPECT_EQ(Names(trash + "/info"), (std::set<std::string>{"his.txt.trashinfo"}));
  struct stat st {};
  ASSERT_EQ(::stat(trash.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(testing_support::ReadTrashInfo(trash + "/info/his.txt.trashinfo")["Path:decoded"],
            Path("shared/his.txt"));
}

}  // namespace
