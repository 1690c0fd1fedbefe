#include "core/files/os_read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"

namespace osfile {
namespace {

// Folders done and not yet taken; and the bytes one folder may hold in
// memory ahead of the scan (the files after that are left to the scan).
constexpr size_t kFoldersAhead = 2;
// Helpers at most, one core left to the scan.
constexpr size_t kMostHelpers = 3;
constexpr size_t kBytesAhead = 32u << 20;

FolderReadAhead::Folder ReadFolder(const std::string& native, size_t index,
                                   const FolderReadAhead::Prepare& prepare) {
  FolderReadAhead::Folder f;
  f.entries = ospath::ListFolder(native);
  f.files.resize(f.entries.size());
  const posix_io::UniqueFd folder(
      ::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const int dir = folder.get();
  if (!folder) {
    f.entries.clear();  // gone since the listing, or never there: the scan looks again
    f.files.clear();
    return f;
  }
  size_t bytes = 0;
  for (size_t i = 0; i < f.entries.size(); ++i) {
    if (f.entries[i].isDir) continue;
    FolderReadAhead::File& file = f.files[i];
    const std::string name = win1252::ToUtf8(f.entries[i].name);
    file.readable = ::faccessat(dir, name.c_str(), R_OK, 0) == 0;
    if (!file.readable || bytes > kBytesAhead) continue;
    file.status = ReadAt(dir, name, file.content, &file.stamp);
    file.loaded = file.status == ReadStatus::Ok;
    if (!file.loaded) file.content.clear();
    bytes += file.content.size();
    if (file.loaded && prepare) prepare(index, f.entries[i], file);
  }
  f.ok = true;
  return f;
}

}  // namespace

FolderReadAhead::FolderReadAhead(std::vector<std::string> nativeFolders, Prepare prepare)
    : folders_(std::move(nativeFolders)),
      prepare_(std::move(prepare)),
      done_(folders_.size()),
      doneFlags_(folders_.size(), false) {
  helperCount_ = Helpers(folders_.size());
  for (size_t i = 0; i < helperCount_; ++i) helpers_.emplace_back([this] { Run(); });
}

size_t FolderReadAhead::Helpers(size_t folders) {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::min<size_t>({kMostHelpers, cores > 1 ? cores - 1 : 1, std::max<size_t>(folders, 1)});
}

FolderReadAhead::~FolderReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void FolderReadAhead::Run() {
  for (;;) {
    size_t i;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [this] {
        return stop_ || next_ >= folders_.size() || next_ < taken_ + kFoldersAhead + helperCount_;
      });
      if (stop_ || next_ >= folders_.size()) return;
      i = next_++;
    }
    Folder f;
    try {
      f = ReadFolder(folders_[i], i, prepare_);
    } catch (...) {
      f = Folder{};  // out of memory, say: the scan does this folder itself
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[i] = std::move(f);
      doneFlags_[i] = true;
    }
    ready_.notify_all();
  }
}

FolderReadAhead::Folder FolderReadAhead::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (taken_ >= folders_.size()) return Folder{};
  const size_t i = taken_;
  ready_.wait(lock, [this, i] { return doneFlags_[i]; });
  Folder f = std::move(done_[i]);
  ++taken_;
  lock.unlock();
  room_.notify_all();
  return f;
}

}  // namespace osfile
