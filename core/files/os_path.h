#pragma once
// The one boundary between the suite's path texts ("C:\Ostrevo\Historico\",
// "\\PC1\Ostrevo\...", relative names) and the operating system's paths.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ospath {

// Turns a suite path (Windows-1252, "\" or "/" separators) into a native
// UTF-8 path:
//  - "X:\..." maps through OSTREVO_DRIVES ("C=/srv/ostrevo-c;A=/media/usb");
//  - "\\server\share\..." maps through the CIFS mounts of the machine
//    (/proc/mounts), then through OSTREVO_SHARES ("PC1/Ostrevo=/srv/x;...");
//    a share named in both keeps its mount, and a mount or a name of a
//    folder below a share ("PC1/Ostrevo/Base") holds the paths below it;
//  - anything else is taken as a POSIX path (absolute or relative).
// Below a drive or a share "." and ".." are taken as Windows takes them, by
// the text: ".." at its root stays at the root.
// Each component that does not exist as written is matched against the
// folder's entries without regard to case, and only against those whose
// name it spells (Spelled): an entry that Windows-1252 cannot spell is
// reached by the native path SuiteForm kept for it, never by its "?"
// spelling, which would lead to the first sibling of like spelling.
// Returns an empty text when the drive or share is not mapped, or when a
// component is no entry's name but the lost spelling of one ("????" beside
// "Иван", errno ENOENT): callers treat that as a path that cannot be
// opened, so such a text reaches no other file and creates none.
std::string Native(std::string_view suitePath);

// The same mapping with every component as written: no look at the file
// system.  A caller that opens the result and finds nothing tries Native.
std::string NativeAsWritten(std::string_view suitePath);

// A native name or path as the file system returns it, as suite text.  A
// name of UTF-8 is converted; one that is no UTF-8 is taken for the bytes
// of the suite's code page (as a Windows share or a FAT diskette mounted
// without conversion gives them), one character a byte, so "B\xF1o.tti"
// reads "Bño.tti"; a byte that the code page leaves unassigned reads "?".
// Each name of a path is read on its own.
std::string FromNative(std::string_view nativeName);

// Whether FromNative of a native name (or path) spells it, so that the text
// reaches it again: a UTF-8 name whose text turns back into the very same
// bytes, or a name of Windows-1252 bytes with no unassigned one, holding
// no "\", which the text takes for a separator.  "Año" and "B\xF1o" are
// spelled; "Иван" ("????"), "B\x81o", an accent written apart from its
// letter are not.  Beside a UTF-8 name of the same spelling a name of
// Windows-1252 bytes is not reached by that text (Native, FolderNames and
// MaskEntries leave it to the UTF-8 one): one text names one entry.
bool Spelled(std::string_view nativeName);

// Whether the suite text of a native name (or path), written back as a
// native name, gives the very same bytes: a spelled UTF-8 name.  A name of
// Windows-1252 bytes is spelled but written back as UTF-8, so a path
// holding one is reached again only by the form SuiteForm keeps for it.
bool WrittenBack(std::string_view nativeName);

// A native path as suite text only: the folder separators become "\" and
// nothing is remembered.  For a path that is shown or named, never
// resolved again.
std::string SuiteText(std::string_view nativePath);

// Suite form of a native absolute path: the folder separators become "\".
// Where that form loses something (a name that Windows-1252 cannot spell
// becomes "?", a "\" inside a name reads as a separator), the native path
// is remembered for it: Native and NativeAsWritten of that text, or of a
// path below it, reach this very folder again, not the first entry whose
// name the text matches without regard to case.  A text that two native
// paths give keeps the first one (the program's folder, given at start),
// and so does every path below a remembered text: a path whose text lies
// below (or above) a remembered one is remembered only where it lies just
// as far below (or above) that one's folder.  The text of one that is not
// remembered leads where it led before.
std::string SuiteForm(std::string_view nativePath);

struct Entry {
  std::string name;    // suite text (Windows-1252)
  std::string native;  // the name on disk, which `name` may not spell
  bool isDir = false;
  // A regular file as the listing saw it, no link followed (a link, or a
  // file system that does not tell the type, leaves it false).
  bool isFile = false;
};

// Entries of a native folder without "." and "..", sorted by name without
// regard to case, then as written, then by the bytes of names of one text
// (Windows-1252 bytes and UTF-8), so every machine lists them in one
// order.  An unreadable or missing folder gives an empty list, and
// so does "", a folder that did not resolve (the working folder is ".").
std::vector<Entry> ListFolder(const std::string& nativeDir);

namespace detail {
// The entries of one folder whose names share one spelling (the suite text
// without regard to case), as a listing meets them: of the UTF-8 names
// and of the names of Windows-1252 bytes, the one that a listing gives
// first of each.
struct SharedSpelling {
  std::string utf8, ansi;
  void Offer(std::string_view nativeName);
  // The entry that holds the spelling: the UTF-8 name; else `exactBytes`
  // (the spelling's own Windows-1252 bytes, given where the folder holds an
  // entry of them); else the first of the other names of bytes.
  std::string Holder(const std::string& exactBytes) const;
};
}  // namespace detail

// Many names of one native folder resolved as Native resolves the last
// component of a path: the entry as written when there is one, else the
// first spelled entry (in a listing's order) that matches without regard
// to case, else "" for the lost spelling of an entry, else the name as
// written.  The folder is listed once, at the first name, and that listing
// is kept: a step over many files of one folder costs about as many steps
// as files.  What the caller adds to the folder meanwhile it tells with
// Added.  A folder that did not resolve ("") holds nothing and names no
// path.
class FolderNames {
 public:
  explicit FolderNames(std::string nativeDir);
  // The names of a folder known by an open descriptor (one opened O_PATH
  // serves), listed at once.  Such a folder has no path to give: Native
  // answers "", Holder answers as for any other folder.
  explicit FolderNames(int folderFd);
  // Native path of `name` (a suite text of one component) in the folder.
  std::string Native(std::string_view name);
  // The name on disk of the entry that already holds the spelling of a
  // native name, as a copy, a move, a rename or a new file of that name
  // would meet it: the name itself where the folder holds it; else, for a
  // name the suite text spells, the entry of that spelling as Native finds
  // one (a UTF-8 name first, then one of Windows-1252 bytes, the very bytes
  // of its text first), so "B\xF1o.tti" is held by a "Bño.tti" or a
  // "BÑO.TTI" beside it; "" when no entry holds it.  A name that the suite
  // text cannot spell ("Иван.tti", "a\b.tti", "B\x81o.tti") is held only
  // by itself: its lossy "?" spelling is no other name's.
  // An entry that the caller placed (Placed) or kept for its own name
  // (KeptForItsName) holds no other name's spelling.
  std::string Holder(std::string_view nativeName);
  // The folder now holds an entry of that native name.
  void Added(std::string_view nativeName);
  // The caller's own operation placed the entry of that native name here
  // (made it, or wrote into the one that was there): it is no entry
  // "already there" for a name of its spelling, which Holder leaves to an
  // entry that was there before, or to none, so the next one of that
  // spelling goes beside it under its own name.
  void Placed(std::string_view nativeName);
  // The entry of that native name, where the folder holds it, is met by
  // that very name alone (an operation that brings that name brings also
  // twins of it, which go beside it).
  void KeptForItsName(std::string_view nativeName);
  // The entry that the caller placed which holds the spelling of a native
  // name (the name itself first); "" for none.
  std::string PlacedHolder(std::string_view nativeName);

 private:
  void List();
  std::string dir_;
  bool listed_ = false;
  std::unordered_set<std::string> exact_;   // native names
  std::unordered_set<std::string> placed_;  // native names the caller placed
  // Upper-case suite text -> the names the caller placed of that spelling.
  std::unordered_map<std::string, std::vector<std::string>> placedSpelled_;
  // Upper-case suite text -> the native names that may hold that spelling.
  std::unordered_map<std::string, std::vector<std::string>> spelled_;
  std::unordered_set<std::string> lost_;  // upper-case suite text of names it does not spell
};

// What one entry of a folder is named by in every spelling that reaches it:
// two names of one folder are one entry's where their keys are equal.  A
// name the suite text spells (Spelled) is keyed by that text without
// regard to case ("=" and the upper-case text), so "Bño.tti", "B\xF1o.tti"
// and "BÑO.TTI" share one key; a name it cannot spell is only ever itself
// ("#" and its bytes).
std::string SpellingKey(std::string_view nativeName);

// "*" and "?" wildcard match without regard to case, as the platform's
// listings match masks ("*.*" matches names without a dot too).
bool MaskMatch(std::string_view mask, std::string_view name);

// The entries of a listing that a mask names, in the listing's order: an
// entry whose name Windows-1252 spells as MaskMatch matches it, one that
// it cannot spell by a wildcard only ("*.tmp" names "Иван.tmp").  A mask
// that is the lost spelling of a listed entry ("????.txt" of "Иван.txt",
// or "????.*" of its stem, a name without extension being its own stem)
// names only an entry that it spells: its "?" are no wildcards, so it
// names no other entry ("abcd.txt"), and the entry itself is reached by
// its native name alone.  A name of Windows-1252 bytes is spelled
// ("B\xF1o.tti" by "Bño.tti" or "*.tti") unless a UTF-8 name of the
// listing spells the same, which the mask then names instead.
std::vector<Entry> MaskEntries(const std::vector<Entry>& entries, std::string_view mask);

// The native path of an entry of a resolved native folder: the folder, one
// "/" and the entry's native name (or a native path relative to the
// folder).  A folder that did not resolve ("") is no base at all, nor is an
// empty name: the answer is then "", which names no file, so a caller that
// goes on to open, write or delete it fails instead of reaching "/" + name
// or a name in the working folder.
std::string JoinNative(std::string_view nativeFolder, std::string_view nativeName);

// The native path of one name given as bytes from outside the suite's
// texts (a program's argument, as the system gave it) in a resolved native
// folder: the entry of those very bytes when there is one; else, for a
// name whose text writes back as those bytes (WrittenBack: an ASCII or a
// spelled UTF-8 name), the entry that its text reaches in any letter case,
// as Native finds it; else the name as given, which names nothing there.
// A name of other bytes (Windows-1252 ones, a byte no character is) names
// only itself, never a sibling that its text would spell.  A look that
// fails for anything but "no such file" keeps the name as given.  "" for
// a folder that did not resolve or an empty name.
std::string NativeNameIn(std::string_view nativeFolder, std::string_view nativeName);

// Native path of the running program's executable ("" when unknown), as
// the file system names it, whatever bytes its names hold.
std::string ProgramFile();

// The folder of the running program's executable, native ("/" for one in
// the root); "" when it cannot be known, never the working folder or "/"
// in its place: a program that needs its folder refuses then.
std::string ProgramFolder();

// The running program's name: its executable's file name without its
// extension, as suite text; "" when unknown.
std::string ProgramName();

// Reloads the drive and share maps (tests change the environment).
void ReloadMaps();

// The mount table whose CIFS mounts the share map reads: "/proc/mounts",
// or the file given (tests); "" gives the machine's own again.  The maps
// are read again at their next use.
void SetMountTable(const std::string& file);

// The network form of a native absolute path that lies inside a share of
// the map that Native reads (a CIFS mount or OSTREVO_SHARES), the deepest
// one holding it: "\\server\share" as the map spells it, then the rest of
// the path with "\" separators (a final one kept).  Native of the answer
// reaches the same folder.  "" when no share holds the path.
std::string UncOf(std::string_view nativePath);

// The components of the part of a path below the root of a drive or a
// share (either separator), "." and ".." taken as Windows takes them: ".."
// at the root stays at the root.
std::vector<std::string> PartsBelowRoot(std::string_view rest);

// The drive form of a native absolute path that lies inside a drive of
// OSTREVO_DRIVES, the deepest one holding it: "X:" and the rest of the
// path with "\" separators ("X:\" for the drive's folder itself).  "" when
// no drive holds it.
std::string DriveOf(std::string_view nativePath);

}  // namespace ospath
