// Whether a file may be written and replaced in place.
#include "core/files/os_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <fstream>
#include <optional>

#include "core/files/os_path.h"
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
