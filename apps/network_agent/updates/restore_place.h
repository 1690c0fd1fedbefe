#pragma once
// The last phase of a restore: the unpacked files, lying in an aside
// folder of the suite folder, take the places of the suite's files, whole
// or nothing as the agent's next start finds it, even when the agent is
// ended or the power fails half-way.
//
// Before the first file moves, a journal in the aside folder names each
// file's place, the copy of the file it replaces and the unpacked file,
// and whether the files are going in or coming back out.  Every step can
// be taken again: the start of the agent (RecoverRestores) reads the
// journal of a restore cut short and finishes it when every file still to
// place is there, and otherwise puts back what it had replaced.  The aside
// folder goes once that is done.
//
// While a process places files in a folder it holds a mark on that folder
// (RestoreMark); another copy of the agent asks for it (RestoreRunsIn)
// before it ends this one, and a start's recovery leaves the folder alone
// meanwhile.  Paths here are native.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace updates {

// One file to place: its suite name (one component of the suite folder)
// and the native path of its unpacked copy inside the aside folder.
struct RestoredFile {
  std::string name;
  std::string unpacked;
};

struct PlaceResult {
  enum class Outcome {
    Placed,     // every ordinary file took its place
    NotPlaced,  // one could not; the suite folder is as it was
    Busy,       // another process places files in the folder now
  };
  Outcome outcome = Outcome::NotPlaced;
  size_t placed = 0;
  // The name that could not take its place (NotPlaced).
  std::string notPlaced;
  // The names whose unpacked copy was no ordinary file (a link, a FIFO):
  // left out, as every such entry of an archive.
  std::vector<std::string> skipped;
};

// Puts each unpacked file in place of the folder's file of that name (the
// folder's own spelling when one matches without regard to case), as an
// ordinary file (0644), the replaced file kept in `aside` until all are
// in place.  The aside folder is removed at the end, unless putting back
// failed too: it then keeps the replaced files for the next start.
PlaceResult PlaceRestoredFiles(const std::string& dir, const std::string& aside,
                               const std::vector<RestoredFile>& files);

// What a start found of a restore cut short, in one aside folder.
struct RecoveredRestore {
  enum class Kind {
    Finished,   // the files still to place were placed: the restore is whole
    Undone,     // it could not be finished: the replaced files are back
    Unpacking,  // it was cut before any file moved: the aside folder went
    Stuck,      // neither could be done: the aside folder keeps the files
  };
  Kind kind = Kind::Unpacking;
  size_t files = 0;   // files of the restore (Finished, Undone)
  std::string aside;  // the aside folder
};

// A file that a restore put in place (native) and, while it is still
// aside, the copy of the file it replaced ("" when there was none).
struct ReplacedFile {
  std::string target, kept;
};

// Finishes or undoes every restore cut short in the folder, from the aside
// folders (".restaurar-*") this user's processes left there.  Nothing when
// another process restores into the folder now (it is waited for at most
// `wait`).  `whole`, when given, is told the files of each restore it
// finished before their old copies go, for what a restore does after its
// files are in place.
std::vector<RecoveredRestore> RecoverRestores(
    const std::string& dir, std::chrono::milliseconds wait = std::chrono::seconds(5),
    const std::function<void(const std::vector<ReplacedFile>&)>& whole = {});

// The folder's restore mark, held while it lives.  A process that already
// holds it takes it again at once; another one waits at most `wait`.
class RestoreMark {
 public:
  explicit RestoreMark(const std::string& dir, std::chrono::milliseconds wait = std::chrono::seconds(2));
  ~RestoreMark();
  RestoreMark(const RestoreMark&) = delete;
  RestoreMark& operator=(const RestoreMark&) = delete;
  bool held() const { return held_; }

 private:
  std::pair<dev_t, ino_t> key_{};
  bool held_ = false;
};

// True while some process (this one included) holds the folder's mark.
bool RestoreRunsIn(const std::string& dir);

// For tests: called at each step of a placing (index: the file about to be
// moved or put back, for Moving and PuttingBack; 0 otherwise).  False makes
// that step fail as a full or refusing disk would.  An empty function
// restores the default.
enum class PlaceStep {
  WritingJournal,  // every file unpacked and checked, the journal not yet written
  KeptAside,       // every replaced file aside, none moved yet
  Moving,
  AllPlaced,  // before the aside folder goes
  PuttingBack,
  Cleaning,  // the aside folder emptied but for its journal
};
void SetPlaceStepHook(std::function<bool(PlaceStep, size_t)> hook);

}  // namespace updates
