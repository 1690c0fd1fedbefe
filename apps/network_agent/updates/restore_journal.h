#pragma once
// The journal of a restore (restore_place.h): a file "diario" in the
// aside folder that names each file of the restore by what survives a
// reboot, a copy of the folder elsewhere and back, or another device
// number (its name in the suite folder, and the size and checksum of the
// bytes it holds before and after), written whole once (the plan) and
// then only appended to (the one decision, to put back).  The plan and
// each line appended carry a checksum of their own.  Paths are native;
// those inside the aside folder are relative to it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace updates::journal {

// The aside folder's parts: the replaced files and the journal (written as
// its temporary first); the unpacked files lie anywhere else in it.
inline constexpr const char* kKeptSub = "anteriores";
inline constexpr const char* kJournal = "diario";
inline constexpr const char* kJournalTemp = "diario.tmp";
// What lies nowhere, as an identity and as a kept copy.
inline constexpr const char* kNothing = "-";

// What lies at a path, as the journal knows it by what survives a reboot:
// "-" nothing, "f<size>:<sum>" a file's bytes, "l<size>:<sum>" a link's
// text, "o<type>" anything else (never opened).  "" when it cannot be
// told; that matches nothing.
std::string Identity(const std::string& path);

// One file of a journal.
struct Entry {
  std::string target;    // one component of the suite folder, native
  std::string unpacked;  // where the unpacking put it
  std::string kept;      // "anteriores/<n>", or "" when no file was there
  std::string now;       // the Identity of the unpacked file: the target's once placed
  std::string was;       // the Identity of the target before ("-": none)
};
struct Journal {
  bool withSums = true;  // written by this build
  bool undoing = false;
  std::vector<Entry> entries;
  // The journal's bytes that are whole: a line cut while it was appended
  // lies after them.
  off_t length = 0;
};

// One name of a folder: not empty, ".", "..", nor holding "/" or NUL.
bool OneComponent(const std::string& s);
// A path inside the aside folder where an unpacking may put a file: below
// it, never among the replaced files nor the journal.
bool UnpackedPlace(const std::string& s);

// Syncs the folder's entries to disk.
bool SyncFolder(const std::string& dir);

// The journal's plan on disk, whole or not at all: its temporary, synced,
// renamed over the last one, and the folder synced.  False (errno set)
// when it could not be.
bool WriteJournal(const std::string& aside, Journal& j);
// The decision to put back, on disk before it is acted on: one line
// written after the journal's whole bytes, synced.
bool AppendToJournal(const std::string& aside, Journal& j);
// What a read of the journal found.
struct JournalRead {
  enum class Status {
    Ok,          // the journal as written
    Missing,     // no such file: the restore was cut before it was written
    Unreadable,  // it could not be read (`error`: why, as the system said)
    NotOurs,     // no whole journal of ours: its checksums fail, it is cut
                 // short, it names paths a restore never puts, or it is no
                 // regular file
  };
  Status status = Status::NotOurs;
  int error = 0;
  Journal journal;
};
JournalRead ReadJournal(const std::string& aside);

}  // namespace updates::journal
