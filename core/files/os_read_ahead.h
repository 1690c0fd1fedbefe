#pragma once
// Reading the files of a series of folders ahead of their use.  A scan
// that lists folder after folder and reads every file in it spends as long
// in the system calls as in its own work; a helper thread does the
// listing and the reading a few folders ahead, and the scan takes each
// folder's listing and files in order, on its own thread.  A few helpers
// work on folders side by side; they touch nothing but the file system,
// their own results and what the scan's `prepare` gives them.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace osfile {

class FolderReadAhead {
 public:
  struct File {
    bool readable = false;  // the file may be read (access), as a scan asks
    bool loaded = false;    // its bytes are here; otherwise the scan reads it itself
    ReadStatus status = ReadStatus::Missing;
    std::string content;
    FileStamp stamp;
    // What the scan's `prepare` made of the file on the helper thread
    // (empty when it made nothing).
    std::shared_ptr<void> prepared;
  };
  struct Folder {
    // False when the helper could not do the folder (or past the last
    // one): the scan lists and reads it itself.
    bool ok = false;
    // The folder's entries as ospath::ListFolder gives them; files[i]
    // belongs to entries[i] (nothing is read for folders).
    std::vector<ospath::Entry> entries;
    std::vector<File> files;
  };

  // Work on a file read, done on the helper thread: the folder's index,
  // the file's entry and the file, whose bytes it may take.  It must touch
  // nothing the scan's thread uses meanwhile.
  using Prepare = std::function<void(size_t folder, const ospath::Entry& entry, File& file)>;

  // The native folders, in the order Next will be asked for them.
  explicit FolderReadAhead(std::vector<std::string> nativeFolders, Prepare prepare = {});
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // The next folder's listing and files; waits for the helper when it is
  // behind.  Past the last folder, an empty folder.
  Folder Next();

  // How many helper threads a read-ahead of that many folders starts.
  static size_t Helpers(size_t folders);

 private:
  void Run();

  std::vector<std::string> folders_;
  Prepare prepare_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::vector<Folder> done_;  // by folder; done_[i] is there when doneFlags_[i]
  std::vector<bool> doneFlags_;
  size_t next_ = 0;   // the next folder a helper takes up
  size_t taken_ = 0;  // folders handed to the scan
  bool stop_ = false;
  size_t helperCount_ = 0;  // fixed before the first helper starts
  std::vector<std::thread> helpers_;
};

}  // namespace osfile
