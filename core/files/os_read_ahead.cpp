#include "core/files/os_read_ahead.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "core/base/posix_io.h"

namespace osfile {
namespace {

// Steps done and not yet taken, past one a helper.  The scan's own thread
// takes up a step itself while the helpers are busy, and hands over none
// until it is done: the helpers need room for several steps meanwhile, or
// they wait for it and the cores stand idle.
constexpr size_t kStepsAhead = 8;
// Helpers at most, one core left to the scan.
constexpr size_t kMostHelpers = 3;

// The cores this process may run on (a taskset or a container's limit
// leaves fewer than the machine has).
size_t Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<size_t>(n);
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

FileBytes Bytes(ReadStatus status, std::string content, FileStamp stamp) {
  FileBytes b;
  b.read = true;
  b.error = status == ReadStatus::Ok ? 0 : errno;
  b.status = status;
  b.content = std::move(content);
  b.stamp = stamp;
  return b;
}

}  // namespace

FileBytes ReadRecordBytes(std::string_view suitePath) {
  FileBytes b;
  ReadRecordBytes(suitePath, b);
  return b;
}

void ReadRecordBytes(std::string_view suitePath, FileBytes& b) {
  b.read = true;
  b.status = ReadRecords(suitePath, b.content, &b.stamp, &b.appendStuck);
  b.error = b.status == ReadStatus::Ok ? 0 : errno;
}

FileBytes ReadFileBytes(const std::string& nativePath) {
  std::string content;
  FileStamp stamp;
  const ReadStatus st = ReadAt(AT_FDCWD, nativePath, content, &stamp);
  return Bytes(st, std::move(content), stamp);
}

namespace {

// The bytes of a small regular file, read at once into a buffer the
// thread keeps: a read that gives fewer bytes than asked of a regular file
// has met its end.  False (nothing known) when the open or the read fails,
// gives nothing or fills the buffer: the file is then read as ReadAt does,
// which tells an empty file from a FIFO, a failure's error, and a large
// file's end by its size.  The read is a pread at the start, which a FIFO,
// a pipe or a terminal refuses (ESPIPE) without giving up a byte: another
// program that put one (or a link to one) in the file's place since the
// listing keeps its bytes, and the file goes to ReadAt, which names it.
// A link is not followed here (ELOOP): a link to a device that does read
// at an offset goes to ReadAt too, which follows it and looks at what it
// reached.  That costs no look at the open file's status, which the search
// would pay on every one of its files.
bool ReadSmallFile(int folderFd, const std::string& nativeName, std::string& content) {
  constexpr size_t kSmall = 64u << 10;
  thread_local std::unique_ptr<char[]> buffer(new char[kSmall]);
  const posix_io::UniqueFd fd(
      ::openat(folderFd, nativeName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (!fd) return false;
  const ssize_t n = ::pread(fd.get(), buffer.get(), kSmall, 0);
  if (n <= 0 || static_cast<size_t>(n) >= kSmall) return false;
  content.assign(buffer.get(), static_cast<size_t>(n));
  return true;
}

}  // namespace

FolderBytes ReadFolderBytes(const std::string& nativeFolder, FileTimes times) {
  FolderBytes f;
  if (nativeFolder.empty()) return f;  // a folder that did not resolve holds nothing
  f.entries = ospath::ListFolder(nativeFolder);
  const posix_io::UniqueFd folder(::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    f.entries.clear();  // gone since the listing, or never there
    return f;
  }
  f.files.resize(f.entries.size());
  size_t bytes = 0;
  for (size_t i = 0; i < f.entries.size() && bytes <= kFolderBytesAhead; ++i) {
    if (f.entries[i].isDir) continue;
    FileBytes& file = f.files[i];
    const std::string& name = f.entries[i].native;
    file.read = true;
    // A file the listing saw as a regular one is read at once; the time
    // alone would need more of the open file's status than its type.
    if (times == FileTimes::NotWanted && f.entries[i].isFile &&
        ReadSmallFile(folder.get(), name, file.content)) {
      file.status = ReadStatus::Ok;
      bytes += file.content.size();
      continue;
    }
    FileStamp stamp;
    // The open tells an unreadable file: no look at its access first.
    const ReadStatus st = ReadAt(folder.get(), name, file.content, &stamp);
    file.error = st == ReadStatus::Ok ? 0 : errno;
    file.status = st;
    if (times == FileTimes::Taken) file.stamp = stamp;
    bytes += file.content.size();
  }
  return f;
}

size_t ReadAheadHelpers(size_t steps) {
  const size_t cores = Cores();
  return std::min<size_t>({kMostHelpers, cores - 1, steps > 1 ? steps - 1 : 0});
}

StepSchedule::StepSchedule(size_t steps) : steps_(steps), done_(steps, false) {}

void StepSchedule::Start() {
  helperCount_ = ReadAheadHelpers(steps_);
  for (size_t i = 0; i < helperCount_; ++i) helpers_.emplace_back([this] { Help(); });
}

void StepSchedule::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : helpers_) t.join();
  helpers_.clear();
}

bool StepSchedule::Claim(size_t& i) {
  if (stop_ || next_ >= steps_ || next_ >= taken_ + kStepsAhead + helperCount_) return false;
  i = next_++;
  return true;
}

void StepSchedule::RunUnlocked(std::unique_lock<std::mutex>& lock, size_t i) {
  lock.unlock();
  Run(i);
  lock.lock();
  done_[i] = true;
}

void StepSchedule::Help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    size_t i = 0;
    bool claimed = false;
    room_.wait(lock, [&] { return stop_ || next_ >= steps_ || (claimed = Claim(i)); });
    if (!claimed) return;
    RunUnlocked(lock, i);
    ready_.notify_all();
  }
}

bool StepSchedule::Await(size_t i) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (i >= steps_) return false;
  while (!done_[i]) {
    size_t j = 0;
    if (Claim(j)) {
      RunUnlocked(lock, j);  // rather than wait: the helpers are all busy
      continue;
    }
    ready_.wait(lock);
  }
  return true;
}

void StepSchedule::Taken() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++taken_;
  }
  room_.notify_all();
}

}  // namespace osfile
