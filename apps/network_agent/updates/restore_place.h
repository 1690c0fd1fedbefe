#pragma once
// The last phase of a restore: the unpacked files, lying in an aside
// folder of the suite folder, take the places of the suite's files, whole
// or nothing as the agent's next start finds it, even when the agent is
// ended or the power fails half-way.
//
// Before the first file moves, a journal in the aside folder names each
// file by what survives a reboot, a copy of the folder elsewhere and back,
// or another device number: its name in the suite folder, and the size
// and checksum of the bytes it holds before and after the restore (never
// device or inode numbers).  What a file in place is, is always known from
// its bytes.  Each decision (to put back rather than finish) is appended
// to the journal, on disk, before it is acted on.  The plan and each line
// appended carry a checksum of their own: a journal that fails it is
// acted on in no way, and everything stays aside; only a last line cut
// while it was appended counts as never written.  Every step can be
// taken again: the start of the agent (RecoverRestores) finishes a restore
// cut short when every file still to place is there, and otherwise puts
// back what it had replaced; its own finishing or putting back, cut short
// in turn, is taken up by the next start the same way.  A copy of a
// replaced file is never removed while a file in place is not known to be
// the new one or the old one, nor an aside folder whose journal could not
// be read for any reason but "no such file".  A file the restore never
// replaced (its new copy still waits) is not put back over what was made
// of it meanwhile.  The aside folder goes once the folder is
// wholly one or the other, renamed first so that what is left of it is
// known for done.  A new placing first settles, as a start would, every
// restore cut short in the folder, and refuses while one stays pending:
// its journal names the same files, and acting on it later would mix the
// two.
//
// While a process places files in a folder it holds a mark on that folder
// (RestoreMark); another copy of the agent asks for it (RestoreRunsIn)
// before it ends this one, and a start's recovery leaves the folder alone
// meanwhile.  Paths and names here are native.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace updates {

// One file to place: its name on disk (one component of the suite folder)
// and the native path of its unpacked copy inside the aside folder.
struct RestoredFile {
  std::string name;
  std::string unpacked;
};

struct PlaceResult {
  enum class Outcome {
    Placed,      // every ordinary file took its place
    NotPlaced,   // one could not; the suite folder is as it was
    Busy,        // another process places files in the folder now
    Pending,     // an earlier restore is pending there; nothing was placed
    Unreadable,  // the folder could not be read (`error`): whether one is
                 // pending there is unknown; nothing was placed
  };
  Outcome outcome = Outcome::NotPlaced;
  size_t placed = 0;
  // The name that could not take its place (NotPlaced), or nothing when
  // what failed is the journal (or making the unpacked files last).
  std::string notPlaced;
  bool journalFailed = false;
  // The system's error number of what failed, when a call of the system's
  // failed (0 when the files themselves refused, or a test's step did).
  int error = 0;
  // The aside folder of the earlier restore (Pending), and whether it is
  // another user's: his own agent finishes or undoes it.
  std::string pending;
  bool pendingOthers = false;
  // The names whose unpacked copy was no ordinary file (a link, a FIFO):
  // left out, as every such entry of an archive.
  std::vector<std::string> skipped;
};

// Called for each file about to be placed, with the native path of the
// folder's file it replaces (or will be) and of its unpacked copy, before
// anything is recorded: what it changes in the unpacked copy is what is
// placed.  The first call comes once every restore cut short in the
// folder is settled, so the folder is as this placing finds it.  False
// refuses the whole placing.
using PrepareFile = std::function<bool(const std::string& target, const std::string& unpacked)>;

// Puts each unpacked file in place of the folder's file of that name (the
// folder's own spelling when one matches, as ospath::SpellingKey matches), as an
// ordinary file (0644), the replaced file kept in `aside` until all are
// in place.  The aside folder is removed at the end, unless putting back
// failed too: it then keeps the replaced files for the next start.  Every
// other restore cut short in the folder is finished or undone first; when
// one cannot be (or is another user's), nothing is placed (Pending), nor
// where the folder cannot be read to know whether one is (Unreadable).
PlaceResult PlaceRestoredFiles(const std::string& dir, const std::string& aside,
                               const std::vector<RestoredFile>& files, const PrepareFile& prepare = {});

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
  // What keeps one Stuck.
  enum class Cause {
    None,
    Unreadable,  // its journal or its folder could not be read: nothing was acted on
    NotOurs,     // its journal is no whole journal of ours
    Changed,     // a file (`changed`) or its copy from before changed meanwhile
    Failed,      // the system refused a step (`error`, 0 where it told none)
  };
  Cause cause = Cause::None;
  int error = 0;
  std::string changed;  // native name in the suite folder
  // Undone: the files this restore never replaced that were changed
  // meanwhile, left as they are (native names).
  std::vector<std::string> leftAsFound;
  // Whether a later start may get further: what stopped this one was the
  // system's refusal, not what it found.
  bool LaterStartMayDoMore() const { return cause == Cause::Unreadable || cause == Cause::Failed; }
};

// Finishes or undoes every restore cut short in the folder, from the aside
// folders (".restaurar-*") this user's processes left there, and removes
// what is left of those already done.  Nothing when another process
// restores into the folder now (it is waited for at most `wait`).
std::vector<RecoveredRestore> RecoverRestores(const std::string& dir,
                                              std::chrono::milliseconds wait = std::chrono::seconds(5));

// The folder's restore mark, held while it lives.  A process that already
// holds it takes it again at once; another one waits at most `wait`.
class RestoreMark {
 public:
  explicit RestoreMark(const std::string& dir, std::chrono::milliseconds wait = std::chrono::seconds(2));
  ~RestoreMark();
  RestoreMark(const RestoreMark&) = delete;
  RestoreMark& operator=(const RestoreMark&) = delete;
  bool held() const { return held_; }
  // Why it is not held when the folder could not be opened or marked (the
  // system's error number); 0 when another process holds it.
  int error() const { return error_; }

 private:
  std::pair<dev_t, ino_t> key_{};
  bool held_ = false;
  int error_ = 0;
};

// True while some process (this one included) holds the folder's mark.
bool RestoreRunsIn(const std::string& dir);

// For tests: called at each step of a placing and of a start's recovery
// (index: the file about to be moved or put back, for Moving and
// PuttingBack; 0 otherwise).  False makes that step fail as a full or
// refusing disk would.  An empty function restores the default.
enum class PlaceStep {
  WritingJournal,  // every file unpacked and checked, the journal not yet written
  ReadingJournal,  // a start's recovery about to read the journal (false: it reads as an I/O error)
  KeptAside,       // every replaced file aside, none moved yet
  Moving,
  AllPlaced,  // before the aside folder goes
  Undoing,    // the journal says to put back; nothing put back yet
  PuttingBack,
  Cleaning,  // the aside folder renamed for done, not yet removed
};
void SetPlaceStepHook(std::function<bool(PlaceStep, size_t)> hook);

}  // namespace updates
