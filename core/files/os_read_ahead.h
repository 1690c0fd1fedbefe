#pragma once
// Reading the files of a scan ahead of their use.  A scan that lists folder
// after folder and reads every file in it spends as long in the system
// calls as in its own work.  The scan cuts its work into steps (one folder
// and its record file, say), each a function of the step's index that
// reads its files (ReadRecordBytes, ReadFolderBytes) and makes of their
// bytes what the scan wants; ReadAhead runs the steps a few ahead on helper
// threads and hands their results to the scan in order.  The scan's own
// thread does a step itself rather than wait for a helper, so every core
// works and none is needed: without helpers every step is done in turn.
// A step may run on any thread: it must touch nothing but the file system,
// its own result and what the scan leaves untouched meanwhile.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace osfile {

// One file's bytes as a whole-file read gave them.
struct FileBytes {
  // False when the file was not read ahead (past the bytes a folder may
  // hold in memory): its reader reads it when it comes to it.
  bool read = false;
  ReadStatus status = ReadStatus::Missing;
  int error = 0;  // errno of the failed call, unless Ok
  std::string content;
  FileStamp stamp;
  // A record file read as it stood, without the running append that
  // another program held it for (ReadRecords' appendStuck).
  bool appendStuck = false;
};

// A folder's entries as ospath::ListFolder gives them, and the bytes of
// its files: files[i] belongs to entries[i] (nothing is read for a folder).
struct FolderBytes {
  std::vector<ospath::Entry> entries;
  std::vector<FileBytes> files;
};

// The bytes a folder's files may hold in memory at once; the files after
// them are not read ahead.
constexpr size_t kFolderBytesAhead = 32u << 20;

// The record file as ReadRecords reads it: after an append that is running,
// or as it stands when the wait for that append ran out (appendStuck).
FileBytes ReadRecordBytes(std::string_view suitePath);
// The same into `bytes`, whatever they held: their content keeps its room,
// for a scan that reads record file after record file.
void ReadRecordBytes(std::string_view suitePath, FileBytes& bytes);

// The file of the native path as ReadAll reads it, with no look along
// its path.
FileBytes ReadFileBytes(const std::string& nativePath);

// Whether a folder's read gives each file's time of last change.
enum class FileTimes { Taken, NotWanted };

// The native folder's listing and every file in it, each opened relative
// to the folder (opened once); no entries when the folder cannot be opened.
// Without the files' times (FileTimes::NotWanted, every stamp unknown) a
// file the listing saw as a regular one, that is no link when opened and
// that gives fewer bytes than one read from its start asks for, is opened,
// read once and closed, with no look at its status (a FIFO or a terminal
// another program put in its place meanwhile gives no byte to that read);
// every other file (empty, large, failing, a link, no regular file by the
// listing) is read as ReadAt reads it, alike in status and error.
FolderBytes ReadFolderBytes(const std::string& nativeFolder, FileTimes times = FileTimes::Taken);

// How many helper threads a read-ahead of that many steps starts: one a
// core that the process may run on, past the scan's own, and at most three.
size_t ReadAheadHelpers(size_t steps);

// The scheduling of ReadAhead, whatever its steps yield.
class StepSchedule {
 protected:
  explicit StepSchedule(size_t steps);
  ~StepSchedule() = default;
  // Starts the helpers; the derived object must be whole by then.
  void Start();
  // Stops the helpers (a step that is running is finished first).
  void Stop();
  // Waits until step i is done, doing steps not taken up yet meanwhile;
  // false when the scan is past the last step.
  bool Await(size_t i);
  // Step i done and taken: room for one more ahead.
  void Taken();
  // Does step i and keeps its result, or that it failed.
  virtual void Run(size_t i) = 0;

 private:
  void Help();
  // Takes up the next step within reach of the scan, if any.
  bool Claim(size_t& i);
  // Runs step i unlocked and marks it done.
  void RunUnlocked(std::unique_lock<std::mutex>& lock, size_t i);

  size_t steps_;
  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::vector<bool> done_;
  size_t next_ = 0;   // the next step not taken up
  size_t taken_ = 0;  // steps handed to the scan
  bool stop_ = false;
  size_t helperCount_ = 0;
  std::vector<std::thread> helpers_;
};

template <class Result>
class ReadAhead : private StepSchedule {
 public:
  using Step = std::function<Result(size_t)>;

  ReadAhead(size_t steps, Step step) : StepSchedule(steps), step_(std::move(step)), results_(steps) {
    Start();
  }
  ~ReadAhead() { Stop(); }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next step's result, in order; past the last step, a default one.
  // A step that failed ahead (out of memory, say) is done again here,
  // where its failure reaches the scan.
  Result Next() {
    const size_t i = nextResult_;
    if (!Await(i)) return Result{};
    ++nextResult_;
    std::optional<Result> r = std::move(results_[i]);
    results_[i].reset();
    Taken();
    return r ? std::move(*r) : step_(i);
  }

 private:
  void Run(size_t i) override {
    try {
      results_[i].emplace(step_(i));
    } catch (const std::exception&) {
      results_[i].reset();  // done again by Next
    }
  }

  Step step_;
  // Each written by the thread that ran its step, read once it is done.
  std::vector<std::optional<Result>> results_;
  size_t nextResult_ = 0;
};

}  // namespace osfile
