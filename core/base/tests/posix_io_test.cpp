/*
 * Runs posix_io against the real system, with pipes, descriptors and files in a temporary folder.
 * Ownership is checked by asking the kernel whether a descriptor number is still open, and the
 * errno rules by planting a value and seeing whether it survives. The file-size limit and its
 * signal handler affect a whole process, so that test does its work in a child, which answers with
 * a text.
 */
#include "core/base/posix_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "test_support/child_run.h"
#include "test_support/temp_dir.h"

namespace {

// F_GETFD fails on a number that is not open and changes nothing on one that is.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

class PosixIoTest : public TempDirTest {};

TEST_F(PosixIoTest, UniqueFdClosesOnceAndHandsOver) {
  int raw = ::open(Path("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    posix_io::UniqueFd a(raw);
    EXPECT_TRUE(a.valid());
    posix_io::UniqueFd b(std::move(a));
    // The moved-from object is read on purpose: it must hold nothing, so that just one owner
    // closes the descriptor.
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), raw);
    posix_io::UniqueFd c;
    c = std::move(b);
    EXPECT_EQ(c.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  // Duplicates standard input just to get a spare descriptor, so descriptor 0 has to be open when
  // the test runs.
  raw = ::dup(0);
  ASSERT_GE(raw, 0);
  posix_io::UniqueFd kept(raw);
  EXPECT_EQ(kept.release(), raw);
  EXPECT_FALSE(kept.valid());
  // After release() the closing is up to the test, which does it next.
  EXPECT_TRUE(IsOpen(raw));
  ::close(raw);

  // reset() closes the old descriptor and takes the new one.
  const int first = ::dup(0), second = ::dup(0);
  posix_io::UniqueFd r(first);
  r.reset(second);
  EXPECT_FALSE(IsOpen(first));
  EXPECT_TRUE(IsOpen(second));
  EXPECT_TRUE(r.Close());
  EXPECT_FALSE(IsOpen(second));
  EXPECT_FALSE(r.valid());
  EXPECT_TRUE(r.Close());  // nothing held: nothing to report
}

// A failure being reported keeps its errno through the clean-up.
TEST_F(PosixIoTest, CleanUpKeepsTheFailingCallsErrno) {
  // An unused descriptor number: its close fails with EBADF.
  const int unused = ::dup(0);
  ASSERT_GE(unused, 0);
  ::close(unused);
  {
    posix_io::UniqueFd bad(unused);
    // Set just before the scope ends, so that only the destructor's close could replace it.
    errno = EFBIG;
  }
  EXPECT_EQ(errno, EFBIG);
  {
    errno = ENOSPC;
    posix_io::KeepErrno keep;
    ::unlink(Path("none").c_str());  // fails with ENOENT
  }
  EXPECT_EQ(errno, ENOSPC);
  posix_io::UniqueFd explicitClose(unused);
  // Unlike the destructor, Close leaves the errno of the failed close for its caller to see.
  EXPECT_FALSE(explicitClose.Close());
  EXPECT_EQ(errno, EBADF);
}

TEST_F(PosixIoTest, DirHandleListsAndCloses) {
  std::ofstream(Path("a.txt")) << "a";
  std::ofstream(Path("b.txt")) << "b";
  // Both ways of opening a listing must give the same names.
  for (bool fromFd : {false, true}) {
    SCOPED_TRACE(fromFd);
    // A set, because readdir returns the entries in no fixed order.
    std::set<std::string> names;
    {
      posix_io::DirHandle d = fromFd ? posix_io::DirHandle::FromFd(posix_io::UniqueFd(
                                           ::open(Path("").c_str(), O_RDONLY | O_DIRECTORY)))
                                     : posix_io::DirHandle(Path("").c_str());
      ASSERT_TRUE(d);
      while (struct dirent* e = d.Next()) names.insert(e->d_name);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.txt", "b.txt"}));
  }
  errno = 0;
  posix_io::DirHandle missing(Path("none").c_str());
  EXPECT_FALSE(missing);
  EXPECT_EQ(errno, ENOENT);
  // An empty handle answers nullptr without calling readdir, which must not be given a null
  // listing.
  EXPECT_EQ(missing.Next(), nullptr);
  EXPECT_FALSE(posix_io::DirHandle::FromFd(posix_io::UniqueFd()));
}

TEST_F(PosixIoTest, WriteAllWritesEveryByteThroughPartialWrites) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  posix_io::UniqueFd rd(p[0]), wr(p[1]);
  // More than a pipe holds: the writer waits for the reader, write by write.
  std::string data(1 << 20, '\0');
  // The bytes step by 7 modulo 256, so neighbours differ and a piece written from a wrong offset
  // shows, unless it is off by a multiple of 256.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::string got;
  // Has to run beside the writer: with nobody reading, WriteAll would block for good once the pipe
  // is full.
  std::thread reader([&] {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(rd.get(), buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
  });
  const bool ok = posix_io::WriteAll(wr.get(), data);
  // Closing the only write end gives the reader its end of file. Without it the join would never
  // return.
  wr.reset();
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, data);
  EXPECT_TRUE(posix_io::WriteAll(-1, "", 0));  // nothing to write
}

TEST_F(PosixIoTest, WriteAllReportsTheWritesErrno) {
  errno = 0;
  EXPECT_FALSE(posix_io::WriteAll(-1, "x"));
  EXPECT_EQ(errno, EBADF);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  posix_io::UniqueFd wr(p[1]);
  struct sigaction ignore {
  }, old{};
  // By default SIGPIPE would end the test process when it writes to a pipe that has no reader.
  // With the signal ignored, the write fails with EPIPE instead; the former handling is put back
  // below.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  EXPECT_FALSE(posix_io::WriteAll(wr.get(), "no reader"));
  EXPECT_EQ(errno, EPIPE);
  ::sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(PosixIoTest, MakePipeGivesTwoEndsClosedOnExec) {
  posix_io::UniqueFd rd, wr;
  ASSERT_TRUE(posix_io::MakePipe(rd, wr));
  for (int fd : {rd.get(), wr.get()}) EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_TRUE(posix_io::WriteAll(wr.get(), "hola"));
  wr.reset();
  char buf[8];
  // The read returns the four bytes waiting in the pipe and does not wait to fill the buffer of
  // eight.
  EXPECT_EQ(::read(rd.get(), buf, sizeof buf), 4);
  EXPECT_EQ(::read(rd.get(), buf, sizeof buf), 0);  // the write end is closed
  // Ends already held are closed and replaced.
  const int old = rd.get();
  ASSERT_TRUE(posix_io::MakePipe(rd, wr));
  EXPECT_TRUE(rd.valid());
  EXPECT_TRUE(wr.valid());
  // MakePipe opens the new pair before it closes the old read end, so the old number is normally
  // just closed. The first two conditions also accept a number that was given out again.
  EXPECT_TRUE(old == rd.get() || old == wr.get() || !IsOpen(old));
}

TEST_F(PosixIoTest, StatCarriesTheErrnoOfTheFailedCall) {
  std::ofstream(Path("f")) << "12345";
  std::filesystem::create_symlink("f", Path("link"));
  std::filesystem::create_symlink("gone", Path("dangling"));
  struct Case {
    std::string rel;
    bool statOk;
    int statErr;
    bool lstatOk;
  };
  // A dangling link fails Stat but not Lstat, and a path that leads through a regular file gives
  // ENOTDIR rather than ENOENT.
  const Case cases[] = {
      {"f", true, 0, true},
      {"link", true, 0, true},
      {"dangling", false, ENOENT, true},
      {"none", false, ENOENT, false},
      {"f/inside", false, ENOTDIR, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    errno = EINTR;  // a stale errno must not show through
    const posix_io::StatResult s = posix_io::Stat(Path(c.rel));
    EXPECT_EQ(s.ok, c.statOk);
    EXPECT_EQ(static_cast<bool>(s), c.statOk);
    EXPECT_EQ(s.err, c.statErr);
    if (s.ok) {
      // Holds for the link too, as Stat follows it to the five bytes of "f".
      EXPECT_EQ(s.st.st_size, 5);
      EXPECT_TRUE(S_ISREG(s.st.st_mode));
    }
    EXPECT_EQ(posix_io::Lstat(Path(c.rel)).ok, c.lstatOk);
  }
  EXPECT_TRUE(S_ISLNK(posix_io::Lstat(Path("link")).st.st_mode));
  posix_io::UniqueFd fd(::open(Path("f").c_str(), O_RDONLY));
  EXPECT_EQ(posix_io::Fstat(fd.get()).st.st_size, 5);
  const posix_io::StatResult bad = posix_io::Fstat(-1);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.err, EBADF);
}

TEST_F(PosixIoTest, TempBesideKeepsFolderAndInfix) {
  struct Case {
    std::string target, infix, prefix;
  };
  const Case cases[] = {
      {"/srv/a/Datos.ini", ".tmp", "/srv/a/.Datos.ini.tmp"},
      {"/x", ".part", "/.x.part"},
      {"plain", ".part", ".plain.part"},
      {"rel/dir/f", ".tmp", "rel/dir/.f.tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string t = posix_io::TempBeside(c.target, c.infix);
    // At least one digit must follow the prefix. The draw is below 1000000000 and is not padded,
    // so it has one to nine digits.
    ASSERT_GT(t.size(), c.prefix.size());
    EXPECT_EQ(t.substr(0, c.prefix.size()), c.prefix);
    const std::string digits = t.substr(c.prefix.size());
    EXPECT_LE(digits.size(), 9u);
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
  }
  // Fresh names each time (two equal draws in a row would be a broken source).
  EXPECT_NE(posix_io::TempBeside("/a/b", ".tmp"), posix_io::TempBeside("/a/b", ".tmp"));
}

// Whether the signal's bit is set in a mask of /proc/<pid>/status ("SigIgn",
// "SigCgt").
bool InMask(const std::string& status, const std::string& field, int signal) {
  const size_t at = status.find(field + ":\t");
  // A missing field reads as not set, so a caller that needs to know must check for an empty
  // status itself.
  if (at == std::string::npos) return false;
  // The 2 skips the colon and the tab; the mask itself is 16 hex digits.
  const unsigned long long mask = std::stoull(status.substr(at + field.size() + 2, 16), nullptr, 16);
  // Signal n is bit n - 1, counted from the lowest: a mask of 5, binary 101, holds signals 1 and
  // 3.
  return (mask >> (signal - 1)) & 1;
}

// What a program started by plain fork and exec (no spawner) finds in its
// own /proc/self/status.
std::string StatusOfAStartedProgram() {
  int p[2];
  if (::pipe(p) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(p[1], 1);
    ::execl("/bin/cat", "cat", "/proc/self/status", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(p[1]);
  // Our copy of the write end has to be closed by now, or the loop would never see the end of the
  // pipe. Reading comes before waitpid so that the child cannot get stuck on a full pipe.
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(p[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(p[0]);
  ::waitpid(pid, nullptr, 0);
  return out;
}

// Under a file-size limit a write past it fails with EFBIG and the process
// goes on; a program it starts, by whatever means, has the signal at its
// default again.  Without the rule the same write ends the process.
TEST_F(PosixIoTest, AWritePastTheSizeLimitFailsAndAStartedProgramGetsTheSignalBack) {
  const std::string file = Path("limited");
  // Gives back a function for the child to run, so that the limit and the handler are set there
  // and not in the test process.
  const auto writePastTheLimit = [file](bool rule) {
    return [file, rule]() -> std::string {
      // Both the soft and the hard limit are 100 bytes: the first write fills the file exactly and
      // the next byte is past it.
      const struct rlimit limit { 100, 100 };
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
      if (rule) posix_io::FailWritesPastTheSizeLimit();
      posix_io::UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
      if (!fd) return "not opened";
      const std::string hundred(100, 'x');
      if (::write(fd.get(), hundred.data(), hundred.size()) != 100) return "short write";
      errno = 0;
      // A single byte leaves no room for a partial write, so the result is either 1 or a failure.
      const ssize_t past = ::write(fd.get(), "y", 1);
      std::string out = past == -1 && errno == EFBIG ? "EFBIG" : "wrote " + std::to_string(past);
      std::ifstream own("/proc/self/status");
      const std::string self((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
      out += InMask(self, "SigCgt", SIGXFSZ) ? " caught" : " not caught";
      const std::string child = StatusOfAStartedProgram();
      // The signal is at its default only when it is neither ignored nor caught. An empty status
      // proves nothing and counts as a failure.
      out += InMask(child, "SigIgn", SIGXFSZ) || InMask(child, "SigCgt", SIGXFSZ) || child.empty()
                 ? " child not at default"
                 : " child at default";
      return out;
    };
  };
  EXPECT_EQ(testing_support::RunInChild(writePastTheLimit(true)), "EFBIG caught child at default");
  // The refused byte must leave the file at the hundred bytes written before it.
  EXPECT_EQ(std::filesystem::file_size(file), 100u);
  EXPECT_EQ(testing_support::RunInChild(writePastTheLimit(false)), std::nullopt);  // ended by SIGXFSZ
}

}  // namespace
