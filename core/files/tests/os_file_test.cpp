// Whether a file may be written and replaced in place; whole reads of
// large files; failed writes.
#include "core/files/os_file.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "core/base/posix_io.h"
#include "core/files/adds_filedb.h"
#include "core/files/os_path.h"
#include "core/files/os_read_ahead.h"
#include "core/files/path_chain.h"
#include "test_support/child_run.h"
#include "test_support/file_bytes.h"
#include "test_support/temp_dir.h"

namespace {

class ReplaceableTest : public TempDirTest {};

TEST_F(ReplaceableTest, FilesOnlyAndOnlyWhereTheyMayBeWritten) {
  std::filesystem::create_directories(Path("ro"));
  std::filesystem::create_directories(Path("dir"));
  std::ofstream(Path("f.tti")) << "x";
  std::ofstream(Path("ro/f.tti")) << "x";
  EXPECT_TRUE(osfile::Replaceable(Path("f.tti")));
  EXPECT_TRUE(osfile::Replaceable(ospath::SuiteForm(Path("f.tti"))));
  EXPECT_FALSE(osfile::Replaceable(Path("none.tti")));
  EXPECT_FALSE(osfile::Replaceable(Path("dir")));
  EXPECT_FALSE(osfile::Replaceable(""));
  EXPECT_TRUE(osfile::Replaceable(Path("ro/f.tti")));
  UnwritableFolder readOnly(Path("ro"));
  if (!readOnly.made()) GTEST_SKIP() << "no folder can be made unwritable here";
  EXPECT_FALSE(osfile::Replaceable(Path("ro/f.tti")));
  EXPECT_FALSE(osfile::WriteAtomic(Path("ro/f.tti"), "y"));
}

}  // namespace

namespace {

// Files larger than this cannot be written while it lives: a write past
// it fails with EFBIG (the signal it would raise is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    struct rlimit lim = old_;
    lim.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }

 private:
  struct rlimit old_ {};
  struct sigaction oldAction_ {};
};

class FailedCallErrnoTest : public TempDirTest {};

TEST_F(FailedCallErrnoTest, AFailedSaveReportsTheWritesErrnoNotTheCleanUps) {
  osfile::AtomicFile file;
  ASSERT_TRUE(file.Open(Path("f.ini")));
  // The temporary file goes away behind the save's back: the clean-up's
  // unlink then fails too, with an errno of its own.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove(e.path());
  {
    FileSizeLimit limit(4);
    EXPECT_FALSE(file.Write("more than four bytes"));
    EXPECT_EQ(errno, EFBIG);
  }
  file.Abort();
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(file.Commit());
  EXPECT_FALSE(std::filesystem::exists(Path("f.ini")));

  FileSizeLimit limit(4);
  errno = 0;
  EXPECT_FALSE(osfile::WriteAtomic(Path("g.ini"), "more than four bytes"));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));  // no temporary file left
}

TEST_F(FailedCallErrnoTest, AFolderReadsAsUnreadableWithEisdir) {
  std::filesystem::create_directory(Path("Carpeta"));
  for (const std::string& path : {Path("Carpeta"), Path("CARPETA")}) {
    SCOPED_TRACE(path);
    std::string content = "x";
    errno = EINTR;  // what an earlier call left
    EXPECT_EQ(osfile::ReadAll(path, content), osfile::ReadStatus::Unreadable);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(content, "");
  }
  errno = 0;
  std::string content;
  EXPECT_EQ(osfile::ReadAll(Path("none"), content), osfile::ReadStatus::Missing);
}

}  // namespace

// Reads cut short on purpose: while `g_readCap` is not 0, every read(2) of
// this program gives at most that many bytes, as the kernel gives at most
// 2,147,479,552 bytes to a read of a larger file (and any read may give
// fewer bytes than asked).
std::atomic<size_t> g_readCap{0};

extern "C" ssize_t read(int fd, void* buf, size_t count) {
  using Read = ssize_t (*)(int, void*, size_t);
  static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
  const size_t cap = g_readCap.load();
  return real(fd, buf, cap != 0 && count > cap ? cap : count);
}

// Sizes reported as 0 on purpose: while `g_noSizeIno` is not 0, fstat(2)
// of that file says it holds no bytes, as files under /proc and of some
// network file systems say, whatever they hold.
std::atomic<ino_t> g_noSizeIno{0};

extern "C" int fstat(int fd, struct stat* st) {
  using Fstat = int (*)(int, struct stat*);
  static const Fstat real = reinterpret_cast<Fstat>(::dlsym(RTLD_NEXT, "fstat"));
  const int rc = real(fd, st);
  if (rc == 0 && g_noSizeIno.load() != 0 && st->st_ino == g_noSizeIno.load()) st->st_size = 0;
  return rc;
}

namespace {

class LargeFileTest : public TempDirTest {
 protected:
  void TearDown() override {
    g_readCap = 0;
    g_noSizeIno = 0;
    TempDirTest::TearDown();
  }
};

// A file that reports no size and is handed out a page a read (as
// /proc/cpuinfo is) is read to its end, by every whole read: an empty
// file, one of less than a page, and files of several pages.
TEST_F(LargeFileTest, AFileThatReportsNoSizeIsReadToItsEnd) {
  for (size_t size :
       {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{9864}, size_t{3 * 65536 + 5}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    WriteBytes(Path("cpuinfo"), bytes);
    g_noSizeIno = posix_io::Stat(Path("cpuinfo")).st.st_ino;
    {
      posix_io::UniqueFd fd(::open(Path("cpuinfo").c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(posix_io::Fstat(fd.get()).st.st_size, 0) << "the size is not hidden";
    }
    g_readCap = 4096;
    std::string all, records;
    const osfile::ReadStatus st = osfile::ReadAll(Path("cpuinfo"), all);
    const osfile::ReadStatus rs = osfile::ReadRecords(Path("cpuinfo"), records);
    const osfile::FileBytes ahead = osfile::ReadFileBytes(Path("cpuinfo"));
    g_readCap = 0;
    g_noSizeIno = 0;
    EXPECT_EQ(st, osfile::ReadStatus::Ok);
    EXPECT_EQ(rs, osfile::ReadStatus::Ok);
    EXPECT_EQ(ahead.status, osfile::ReadStatus::Ok);
    EXPECT_EQ(all.size(), size);
    EXPECT_TRUE(all == bytes);
    EXPECT_TRUE(records == bytes);
    EXPECT_TRUE(ahead.content == bytes);
  }
}

// A file that the kernel hands out in several reads is read to its end,
// whatever each read gives: here reads of at most 64 KiB, of files of
// sizes around that and many times it.
TEST_F(LargeFileTest, AFileGivenInShortReadsReadsToItsEnd) {
  const size_t cap = 65536;
  for (size_t size : {cap - 1, cap, cap + 1, 3 * cap, 40 * cap + 17}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    WriteBytes(Path("f.bin"), bytes);
    std::string content;
    osfile::FileStamp stamp;
    g_readCap = cap;
    const osfile::ReadStatus status = osfile::ReadAll(Path("f.bin"), content, &stamp);
    g_readCap = 0;
    EXPECT_EQ(status, osfile::ReadStatus::Ok);
    EXPECT_EQ(content.size(), size);
    EXPECT_TRUE(content == bytes);
    EXPECT_TRUE(stamp.known);
  }
}

// The same with the kernel's own cut: a sparse file of just over 2 GiB (no
// disk is filled).  The read holds it in memory once, 2 GiB, and touching
// that much memory takes from a few seconds to most of a minute on a busy
// machine, so it runs only when OSTREVO_TEST_LARGE_FILES=1 asks for it.
TEST_F(LargeFileTest, AFileOverTwoGibibytesReadsToItsEnd) {
  const char* asked = std::getenv("OSTREVO_TEST_LARGE_FILES");
  if (!asked || std::string(asked) != "1") GTEST_SKIP() << "OSTREVO_TEST_LARGE_FILES=1 runs it";
  if (testing_support::AvailableMiB() < 4096)
    GTEST_SKIP() << "less than 4 GiB of memory available for a 2 GiB read";
  const off_t size = (off_t{2} << 30) + 8192;
  const std::string f = Path("grande.bin");
  {
    posix_io::UniqueFd fd(::open(f.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd);
    ASSERT_EQ(::pwrite(fd.get(), "inicio", 6, 0), 6);
    ASSERT_EQ(::pwrite(fd.get(), "medio", 5, 2147479552), 5);  // where the first read stops
    ASSERT_EQ(::pwrite(fd.get(), "fin", 3, size - 3), 3);
  }
  std::string content;
  ASSERT_EQ(osfile::ReadAll(f, content), osfile::ReadStatus::Ok);
  ASSERT_EQ(content.size(), static_cast<size_t>(size));
  EXPECT_EQ(content.compare(0, 6, "inicio"), 0);
  EXPECT_EQ(content.compare(2147479552, 5, "medio"), 0);
  EXPECT_EQ(content.compare(content.size() - 3, 3, "fin"), 0);
  content = std::string();
  // Leave no zero pages of it in the cache.
  if (posix_io::UniqueFd fd(::open(f.c_str(), O_RDONLY | O_CLOEXEC)); fd)
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_DONTNEED);
}

}  // namespace

namespace {

const std::string F = "\xF4";  // field end
const std::string R = "\xF5";  // record end

class FailedAppendTest : public TempDirTest {};

// An append that fails part-way (a full disk; here a file size limit, whose
// write past it fails with EFBIG) cuts back what it wrote, so no part of a
// record lies after the last record mark.  A torn tail that it cut first
// stays cut.
TEST_F(FailedAppendTest, AFailedAppendCutsBackWhatItWrote) {
  const std::string good = "001" + F + "A" + F + R;
  const std::string record(4000, 'x');
  const struct {
    std::string before;
    bool viaArray;
  } cases[] = {
      {good, false},
      {good + good, true},
      {good + "002" + F + "torn", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string f = Path("15.dbs");
    std::filesystem::remove(f);
    if (!c.before.empty()) std::ofstream(f, std::ios::binary) << c.before;
    const std::string kept =
        c.before.substr(0, c.before.rfind(R) == std::string::npos ? 0 : c.before.rfind(R) + 1);
    {
      FileSizeLimit limit(c.before.size() + 1000);
      bool appended = true;
      if (c.viaArray) {
        AddsFileDB::ARRAY_Append(f, "002", record, &appended);
      } else {
        appended = AddsFileDB::FileDB_Agregar(f, "002", record);
      }
      EXPECT_FALSE(appended);
    }
    EXPECT_EQ(ReadBytes(f), kept);
    bool torn = true;
    AddsFileDB::FileDB_Leer(f, nullptr, &torn);
    EXPECT_FALSE(torn);
    // With room again the record goes on after the good ones.
    ASSERT_TRUE(AddsFileDB::FileDB_Agregar(f, "002", record));
    EXPECT_EQ(ReadBytes(f), kept + "002" + F + record + F + R);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

class FilePlaceTest : public TempDirTest {};

// A save is known by the file it reaches: every path that leads to one
// file names one place, whatever links or names are on its way.
TEST_F(FilePlaceTest, EveryPathToOneFileNamesOnePlaceAndALookThatFailsTellsNothing) {
  fs::create_directories(Path("dir/sub"));
  fs::create_directories(Path("otra"));
  WriteBytes(Path("dir/Quorvin.ini"), "q");
  WriteBytes(Path("dir/Otro.ini"), "o");
  fs::create_directory_symlink(".", Path("dir/Enlace"));
  fs::create_symlink("../Quorvin.ini", Path("dir/sub/Quorvin.ini"));
  fs::create_symlink(Path("dir/Quorvin.ini"), Path("otra/cadena1"));
  fs::create_symlink("cadena1", Path("otra/cadena2"));
  fs::create_hard_link(Path("dir/Quorvin.ini"), Path("otra/Copia.ini"));
  fs::create_symlink("Nuevo.ini", Path("dir/Pendiente.ini"));  // leads nowhere yet
  osfile::FilePlace quorvin, nuevo;
  ASSERT_TRUE(osfile::PlaceOfSave(Path("dir/Quorvin.ini"), quorvin));
  EXPECT_TRUE(quorvin.there);
  ASSERT_TRUE(osfile::PlaceOfSave(Path("dir/Nuevo.ini"), nuevo));
  EXPECT_FALSE(nuevo.there);
  const struct {
    std::string path;
    const osfile::FilePlace* same;  // the place it names, or none of the two
  } cases[] = {
      {Path("dir/Quorvin.ini"), &quorvin},     {Path("dir/Enlace/Quorvin.ini"), &quorvin},
      {Path("dir/sub/Quorvin.ini"), &quorvin}, {Path("dir/Enlace/sub/Quorvin.ini"), &quorvin},
      {Path("otra/cadena2"), &quorvin},        {Path("otra/Copia.ini"), &quorvin},
      {Path("dir/Pendiente.ini"), &nuevo},     {Path("dir/Enlace/Nuevo.ini"), &nuevo},
      {Path("dir/Otro.ini"), nullptr},         {Path("dir/QUORVIN.INI"), nullptr},
      {Path("dir/sub/Otro.ini"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    osfile::FilePlace place;
    ASSERT_TRUE(osfile::PlaceOfSave(c.path, place));
    EXPECT_EQ(place.SameFileAs(quorvin), c.same == &quorvin);
    EXPECT_EQ(place.SameFileAs(nuevo), c.same == &nuevo);
    // The save itself replaces the file of that place.
    osfile::AtomicFile file;
    ASSERT_TRUE(file.OpenNative(c.path));
    osfile::FilePlace saved;
    ASSERT_TRUE(file.Place(saved));
    EXPECT_TRUE(saved.SameFileAs(place));
    EXPECT_EQ(saved.there, place.there);
  }
  // A rename puts its file at the entry itself: a link there is replaced,
  // not the file it names.
  osfile::FilePlace entry;
  ASSERT_TRUE(osfile::PlaceOfEntry(Path("dir/sub"), "Quorvin.ini", entry));
  EXPECT_FALSE(entry.SameFileAs(quorvin));
  ASSERT_TRUE(osfile::PlaceOfEntry(Path("dir/Enlace"), "Quorvin.ini", entry));
  EXPECT_TRUE(entry.SameFileAs(quorvin));
  EXPECT_FALSE(osfile::PlaceOfEntry(Path("dir"), "sub/Quorvin.ini", entry));

  // What cannot be told is no place: a loop, nothing to name, a folder
  // on the way that is missing, and (as another user) one that may not be
  // looked into.
  fs::create_symlink("bucle2", Path("otra/bucle1"));
  fs::create_symlink("bucle1", Path("otra/bucle2"));
  osfile::FilePlace none;
  EXPECT_FALSE(osfile::PlaceOfSave(Path("otra/bucle1"), none));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(osfile::PlaceOfSave("", none));
  EXPECT_FALSE(osfile::PlaceOfSave(Path("falta/Quorvin.ini"), none));
  EXPECT_EQ(errno, ENOENT);
  if (::geteuid() != 0) return;
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
  fs::create_directories(Path("cerrada"));
  WriteBytes(Path("cerrada/Quorvin.ini"), "q");
  fs::permissions(Path("cerrada"), fs::perms::owner_all | fs::perms::others_read);
  const std::optional<std::string> out = testing_support::RunInChild(
      [&] {
        osfile::FilePlace p;
        const bool told = osfile::PlaceOfSave(Path("cerrada/Quorvin.ini"), p);
        return told ? std::string("told") : std::to_string(errno);
      },
      {.asOtherUser = true});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, std::to_string(EACCES));
}

// A path's chain names every place whose entry a rename changes what the
// path reads: each link on its way, relative or absolute, through a linked
// folder or out of the folder and back, the file it ends at (another name
// of it too), and the folders it goes through; nothing else.
TEST_F(FilePlaceTest, APathsChainNamesEveryLinkAndFolderOnItsWayAndNothingElse) {
  using Role = osfile::PathChain::Role;
  fs::create_directories(Path("dir"));
  fs::create_directories(Path("otra"));
  WriteBytes(Path("dir/Real.ini"), "r");
  WriteBytes(Path("dir/Otro.ini"), "o");
  fs::create_symlink("L1.ini", Path("dir/Quorvin.ini"));
  fs::create_symlink("Enlace/L2.ini", Path("dir/L1.ini"));
  fs::create_directory_symlink(".", Path("dir/Enlace"));
  fs::create_symlink(fs::absolute(Path("otra/L3.ini")), Path("dir/L2.ini"));
  fs::create_symlink("../dir/Real.ini", Path("otra/L3.ini"));
  fs::create_hard_link(Path("dir/Real.ini"), Path("otra/Copia.ini"));
  fs::create_symlink("B2.ini", Path("dir/B1.ini"));
  fs::create_symlink("B1.ini", Path("dir/B2.ini"));
  fs::create_symlink("Falta.ini", Path("dir/D.ini"));
  fs::create_symlink("nada/x.ini", Path("dir/M.ini"));
  fs::create_symlink("Real.ini/x.ini", Path("dir/F.ini"));
  fs::create_symlink("tubo", Path("dir/T.ini"));
  ASSERT_EQ(::mkfifo(Path("dir/tubo").c_str(), 0644), 0);
  const struct {
    std::string why, path;
    bool ended, open;
    std::vector<std::pair<std::string, Role>> asked;  // "folder/name" as PlaceOfEntry takes it
  } cases[] = {
      {"a chain of four links",
       "dir/Quorvin.ini",
       true,
       false,
       {{"dir/Quorvin.ini", Role::Reached},
        {"dir/L1.ini", Role::Reached},
        {"dir/Enlace", Role::Way},
        {"dir/L2.ini", Role::Reached},
        {"otra/L3.ini", Role::Reached},
        {"dir/Real.ini", Role::Reached},
        {"otra/Copia.ini", Role::Reached},
        {"./dir", Role::Way},
        {"dir/Otro.ini", Role::None},
        {"dir/REAL.INI", Role::None}}},
      {"a loop", "dir/B1.ini", false, false, {{"dir/B1.ini", Role::Reached}, {"dir/B2.ini", Role::Reached}}},
      {"a link to a file not there yet",
       "dir/D.ini",
       true,
       false,
       {{"dir/D.ini", Role::Reached}, {"dir/Falta.ini", Role::Reached}, {"dir/FALTA.INI", Role::Reached}}},
      {"a folder not there on its way",
       "dir/M.ini",
       false,
       true,
       {{"dir/M.ini", Role::Reached}, {"dir/nada", Role::None}}},
      {"a file where a folder should be",
       "dir/F.ini",
       false,
       false,
       {{"dir/F.ini", Role::Reached}, {"dir/Real.ini", Role::None}}},
      {"a FIFO at its end, never opened",
       "dir/T.ini",
       true,
       false,
       {{"dir/T.ini", Role::Reached}, {"dir/tubo", Role::Reached}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    osfile::PathChain chain;
    ASSERT_TRUE(chain.Walk(Path(c.path)));
    EXPECT_EQ(chain.ended(), c.ended);
    EXPECT_EQ(chain.open(), c.open);
    for (const auto& [entry, role] : c.asked) {
      SCOPED_TRACE(entry);
      const fs::path at = Path(entry);
      osfile::FilePlace place;
      ASSERT_TRUE(osfile::PlaceOfEntry(at.parent_path().string(), at.filename().string(), place));
      EXPECT_EQ(chain.RoleOf(place), role);
    }
  }
  // A folder on the way that may not be looked into tells nothing.
  osfile::PathChain chain;
  EXPECT_FALSE(chain.Walk(""));
  if (::geteuid() != 0) return;
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
  fs::create_directories(Path("cerrada"));
  WriteBytes(Path("cerrada/Real.ini"), "r");
  fs::permissions(Path("cerrada"), fs::perms::owner_all | fs::perms::others_read);
  fs::create_symlink("../cerrada/Real.ini", Path("otra/Cerrado.ini"));
  const std::optional<std::string> out = testing_support::RunInChild(
      [&] {
        osfile::PathChain walked;
        return walked.Walk(Path("otra/Cerrado.ini")) ? std::string("told") : std::to_string(errno);
      },
      {.asOtherUser = true});
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, std::to_string(EACCES));
}

}  // namespace
