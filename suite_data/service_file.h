#pragma once
// A service stored as an INI-form text file (".tti"), sections "Cliente",
// "Vehiculo", "Servicio", "Evento" and "Finalizado".  The history and the
// comment keep their line breaks as "/&&/".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/service_record.h"

namespace ModOstrevo {

// Resolves the name and reads the whole file into a record; never fails (a
// missing or unreadable file, or a name that would leave the suite's data
// folders, gives the record of defaults).  A name without folder is looked
// for in the pending folder (pending) or the in-process one; a name without
// extension takes the first file "name.*" of at least 100 bytes, or the
// last one listed.  A non-empty folder gets a final "\", in the caller's
// variable too.  A service whose number is missing, malformed or the
// placeholder, and whose plate and company are filled, gets the next
// number, which is stored into its file; the file is read again, numbered
// and stored under the counter's lock, so a number another program gave it
// meanwhile is taken instead.  No number is taken for a file that would
// not store it (one that cannot be written).  `isServiceFile`,
// when given, tells whether the file exists and holds any section of a
// service file (random bytes, an empty file or a one-line copy hold none).
ServiceRecord ReadServiceFile(const std::string& name, bool pending, std::string& folder,
                              bool* isServiceFile = nullptr);
ServiceRecord ReadServiceFile(const std::string& name, bool pending = true);

// What a scan that reads service file after service file (the history
// search) keeps from one ReadServiceFile to the next, and learns of each.
struct ServiceScan {
  // Kept: a wait of this scan for the counter's lock ran out (another
  // program held it all the while, stopped, say).  The scan's later reads
  // take no number and wait for none: one wait a scan, not one a file.
  bool counterBusy = false;
  // Of the last read: whether the file exists and holds any section of a
  // service file; whether it exists and could not be read (no permission,
  // more than the memory holds; a listed file also when it is gone), and
  // read as the record of defaults;
  // whether its service is to take its number and kept the placeholder.
  bool isServiceFile = false;
  bool unreadable = false;
  bool unnumbered = false;
  // Why the last read's service kept the placeholder when no program held
  // the counter (its lock file could not be opened, the counter could not
  // be read or written): the error's message; empty otherwise.
  std::string numberError;
};
ServiceRecord ReadServiceFile(const std::string& name, bool pending, std::string& folder, ServiceScan& scan);

// A service file that a listing of its folder found (a day folder of the
// history search), as the service list keeps it for the file's line: the
// suite's texts that show it, and the file itself, by the native path the
// listing gave it, which is never turned into a text and resolved again,
// and by the bytes it held when it was read (or when this program last
// stored into it).  Every read and save of the line goes to that path and
// takes the file there for this one only while it holds those bytes: one
// that holds others was changed or replaced since (another program saved
// it, a file was renamed over it, a link on its way leads elsewhere now).
//
// A line holds a pointer to what its folder's listing keeps once for all
// the files it found (the folder's texts, and each file's names and bytes),
// and the file's place in it, both in one word: a copy is cheap, and the
// lines of one folder do not each hold its texts.  What it keeps never
// changes; a file whose bytes change gets a place of its own.
class FoundServiceFile {
 public:
  FoundServiceFile() = default;
  FoundServiceFile(const FoundServiceFile& other);
  FoundServiceFile(FoundServiceFile&& other) noexcept : held_(other.held_) { other.held_ = 0; }
  FoundServiceFile& operator=(const FoundServiceFile& other);
  FoundServiceFile& operator=(FoundServiceFile&& other) noexcept;
  ~FoundServiceFile();

  const std::string& Folder() const;  // the folder's suite text, with its final "\"
  std::string Name() const;           // the entry's suite name (it may not spell the entry)
  std::string Native() const;         // the file's native path; "" when its folder did not resolve
  // The bytes as found: how many, and a sum of them.
  uint64_t Size() const;
  uint64_t Sum() const;

  bool operator==(const FoundServiceFile& other) const;

  struct Listing;

 private:
  friend class FoundFolderFiles;
  friend struct FoundFileAccess;
  // The listing's address in the low bits of the word, the file's place in
  // it in the bits above the ones an address of this process's heap takes.
  static constexpr int kPlaceShift = 48;
  static constexpr uint32_t kMostPlaces = 1u << (64 - kPlaceShift);
  // Whether one word holds the file `index` of `listing`: a listing's
  // files beyond kMostPlaces get listings of their own.
  static bool Fits(const Listing* listing, uint32_t index);
  FoundServiceFile(Listing* listing, uint32_t index);
  Listing* listing() const { return reinterpret_cast<Listing*>(held_ & ((uintptr_t{1} << kPlaceShift) - 1)); }
  uint32_t index() const { return static_cast<uint32_t>(held_ >> kPlaceShift); }
  uintptr_t held_ = 0;
};
static_assert(sizeof(FoundServiceFile) == sizeof(void*));

// The files that one listing of `folder` (resolved as `nativeFolder`)
// found, made together: the folder's texts are kept once for them all.
class FoundFolderFiles {
 public:
  FoundFolderFiles(const std::string& folder, const std::string& nativeFolder);
  FoundFolderFiles(const FoundFolderFiles&) = delete;
  FoundFolderFiles& operator=(const FoundFolderFiles&) = delete;
  ~FoundFolderFiles();
  // The file of `entry`, its bytes as a read gave them.
  void Add(const ospath::Entry& entry, std::string_view bytes);
  // The files added, in order; nothing is added after.
  std::vector<FoundServiceFile> Take();

 private:
  FoundServiceFile::Listing* listing_;
};

// The file of `entry` that a listing of `folder` (resolved as
// `nativeFolder`) found, its bytes as a read gave them.
FoundServiceFile FoundFileOf(const std::string& folder, const std::string& nativeFolder,
                             const ospath::Entry& entry, std::string_view bytes);

// ReadServiceFile of a file that a listing of `folder` found (pending
// false), taken by its name on disk: `nativeFolder` is the folder as it
// resolved, `entry` the listed entry.  Its name is never resolved again,
// so a name that the suite's text cannot spell (a letter lost to "?", a
// "\" inside it) reads, and takes its number into, that very file and no
// other, and a name without extension is that file, not the first
// "name.*".  The record's FileName is `folder` (with a final "\") and the
// entry's suite name.  A listed file that is gone, or whose folder did not
// resolve (""), counts as one that could not be read.  `found`, when
// given, receives the file as read (after the number the read stored).
ServiceRecord ReadListedServiceFile(const std::string& folder, const std::string& nativeFolder,
                                    const ospath::Entry& entry, ServiceScan& scan,
                                    FoundServiceFile* found = nullptr);

// What a read or a save of a found file came to.  Every status but Ok
// leaves the file and every other one as they were.
enum class FoundFileStatus {
  Ok,
  Gone,            // nothing at its name now (removed, renamed away), or its folder did not resolve
  Changed,         // the file at its name holds other bytes than the found one: changed or replaced
  Unreadable,      // it is there but could not be read (no permission, no regular file)
  NotServiceFile,  // it holds none of the sections of a service file
  NotSaved,        // the save failed (a file the user may not write, a full disk)
};

// ReadServiceFile of the found file, at its native path only: the record
// (numbered as ReadServiceFile numbers it), Ok, and the file as it holds
// it now; anything else (the record of defaults) when it is gone, changed,
// cannot be read or is no service file.
ServiceRecord ReadFoundServiceFile(FoundServiceFile& file, FoundFileStatus& status);

// WriteServiceFile of the record into the found file, and ServiceComment
// of the notes: the same keys, stored in one save through a temporary file
// at the file's native path (the owner and mode kept, a link followed to
// the file it names), and only while the file holds the found bytes; the
// found file then holds what was stored.  A buffer that could not be read
// is never saved.  The check of the bytes and the rename hold the lock
// that every save and numbering of a service file by the suite takes (the
// counters' lock, on any PC of the suite folder), so of two saves from one
// found file the later one finds the bytes of the first and is refused
// (Changed); a lock that another program holds stuck is not waited for
// beyond kLockWaitMs (NotSaved).
FoundFileStatus WriteFoundServiceFile(FoundServiceFile& file, ServiceRecord& record);
FoundFileStatus FoundServiceComment(FoundServiceFile& file, const std::string& notes);

// ReadServiceFile of `name` in `folder` (pending false) for a file already
// read, its bytes and time given: the same record, for a scan that reads
// its files ahead.  Safe on any thread: it writes nothing and yields to no
// window.  False when ReadServiceFile must read it itself: a name it would
// look for among several files (the record untouched), or a service that
// is to take its number (the record then holds nothing of use).
// `isServiceFile` as ReadServiceFile tells it.  The record is filled in
// place, whatever it held: a scan that passes one record for all its files
// keeps the room of its texts.
bool ServiceFromText(const std::string& name, const std::string& folder, std::string_view text,
                     const osfile::FileStamp& stamp, ServiceRecord& record, bool* isServiceFile = nullptr);
// The same for a scan that wants no file's time: the record's FileTime
// stays as a new record has it, and the file is not looked at for it.
bool ServiceFromText(const std::string& name, const std::string& folder, std::string_view text,
                     ServiceRecord& record, bool* isServiceFile = nullptr);

// Writes the administrative, price, user and comment keys of the record
// into its file, in one save through a temporary file; every other key of
// the file is kept.  Without a folder the name goes into the pending or
// in-process folder, with ".tti" when it has no extension.  Writes back the
// record's Historico ("/&&/" for its line breaks) and Observaciones (the
// notes formatted from ServiceNotes, "/&&/" between lines).  False when
// nothing was saved: the file could not be read, the save failed, or the
// name would leave the suite's data folders, or the file exists and holds
// none of the sections of a service file (it is some other file).  The
// read and the save hold the lock of WriteFoundServiceFile.
bool WriteServiceFile(const std::string& name, bool pending, std::string& folder, ServiceRecord& record);
bool WriteServiceFile(const std::string& name, bool pending, ServiceRecord& record);

// The stored comment ("/&&/" read as line breaks), or, with a new text,
// stores it alone and answers "True" ("False" when it could not be saved,
// or the file holds none of the sections of a service file).  A name
// without "\" is a service of the pending folder when its file is there,
// else of the in-process folder; a name with "\" is the file's path.  The
// set forms here and below read and save under the lock of
// WriteFoundServiceFile.
std::string ServiceComment(const std::string& name, const std::optional<std::string>& newText = std::nullopt);

// The stored number, or, with a new one, stores it alone (in a one-line
// file the whole line is written anew).  The set form answers false when
// nothing was saved; an INI-form file without any section of a service
// file is not written.
std::string ServiceNumberInFile(const std::string& name);
bool ServiceNumberInFile(const std::string& name, const std::string& newNumber);

// Whether a service name or path taken from outside (a window's tag, a
// plate) may be opened: no ".." component, no "/" in a bare name, and a
// full path must lie inside the pending, in-process or history folder once
// they are loaded.
bool ServiceNameAllowed(std::string_view name, bool withFolder);

}  // namespace ModOstrevo
