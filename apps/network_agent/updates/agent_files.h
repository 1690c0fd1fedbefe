#pragma once
// The agent's own file services: its settings file, the fingerprint check
// of the programs it starts from what the server delivered, ending the
// programs that run from a file about to be replaced, and replacing a file
// from a downloaded copy.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/files/os_file.h"
#include "core/files/path_chain.h"

namespace updates {

// Quorvin.ini in the suite folder (a suite text).
std::string QuorvinIni(const std::string& suiteFolder);
// A key of Quorvin.ini read through the program's shared utility object;
// the INI file that was current before stays current.
std::string ReadQuorvinIni(const std::string& suiteFolder, const std::string& section, const std::string& key,
                           const std::string& def = "");
void WriteQuorvinIni(const std::string& suiteFolder, const std::string& section, const std::string& key,
                     const std::string& value);

// Appends a line to the agent's log, "Log\\yyyy-mm\\dd.log" in the suite
// folder (the program's folder, where the suite's programs keep theirs):
// what failed where nobody may be there to see a message.
void AgentLog(const std::string& suiteFolder, const std::string& operation, const std::string& description);

// The section of Quorvin.ini that keeps, for each program the agent may
// start from what the server delivers, its SHA-256 fingerprint (64
// hexadecimal digits) under the program's name ("Vordane.exe").
inline constexpr const char* kTrustedSection = "Programas verificados";

// A copy of Quorvin.ini that comes from the server (an update of the
// file, a restored configuration) must not bring fingerprints of its own,
// or the server could vouch for the programs it sends: the copy gets this
// installation's fingerprint lines ("key=value") in place of its own
// before it takes the file's place.
// The fingerprint lines of `fromNative` (this installation's Quorvin.ini;
// none when it is missing) written in place of those of `intoNative` (a
// copy about to take its place).  False when either cannot be read, or the
// copy cannot be written: the fingerprints would then be lost; `failed`,
// when given, then tells which of the three failed and the system's error
// number.
struct TrustedLinesFailure {
  enum class Step { None, ReadingInstalled, ReadingCopy, WritingCopy } step = Step::None;
  int error = 0;
};
bool KeepTrustedLinesOf(const std::string& fromNative, const std::string& intoNative,
                        TrustedLinesFailure* failed = nullptr);

// Why a file may not take the place of a folder on the way to this
// installation's Quorvin.ini (UTF-8, to follow a name and a blank).
inline constexpr const char* kOnSettingsWay =
    "es una carpeta, o un enlace a una, por la que se llega al Quorvin.ini de esta instalación, y un fichero "
    "en su lugar dejaría a Quorvin sin sus ajustes";

// The SHA-256 of the file as 64 lower-case hexadecimal digits; "" when it
// cannot be read.
std::string Sha256OfFile(const std::string& nativeFile);
// True when the file's fingerprint equals the one kept for `name`.
// Otherwise `refusal` holds the Spanish message that says why it will not
// run.
bool IsTrustedProgram(const std::string& suiteFolder, const std::string& nativeFile, const std::string& name,
                      std::string& refusal);

// Ends (SIGTERM) this user's processes whose program is that file, or for
// "X.exe" the file "X" beside it; this process excepted.  Other programs of
// the same name elsewhere are left alone.
void EndProgramsRunningFrom(const std::string& nativeFile);

// The local copy of a file of the suite folder as the server names it: a
// program "X.exe" that lies here only as "X" is that "X".
std::string LocalCopyOf(const std::string& suitePath);

// This installation's Quorvin.ini as a step over many files (an update
// run, a restore) knows it: found once, at the step's start, and asked for
// each file the step puts in place.  What Quorvin.ini reads is the end of
// the chain of links from the suite folder's entry of that name (the entry
// found once, in whatever letter case the folder holds it), each link and
// each folder on the way as the system resolves them, relative or
// absolute, wherever they lie.  A file placed by a rename changes what it
// reads where it takes the place of any link of that chain, of a folder
// (or a link to one) on its way, or of the file at its end (another name
// of that file included).
class InstallationSettings {
 public:
  explicit InstallationSettings(const std::string& suiteFolder);

  // What a file renamed into `place` (its folder's entry, a link there not
  // followed) does to the suite's Quorvin.ini:
  enum class Effect {
    None,      // nothing
    Settings,  // it becomes what Quorvin.ini reads: it must hold this
               // installation's fingerprints; so does a name of the suite
               // folder itself that reads as Quorvin.ini in any letter case
               // (the suite's text reaches it once no other spelling is
               // there)
    Cut,       // it takes the place of a folder on Quorvin.ini's way, or of
               // a link followed as one: Quorvin.ini would read nothing, or
               // what lies in a folder the step never looked at
  };
  // Nothing when it cannot be told: a look on the chain's way failed for
  // any reason but "no such file" (no permission, an I/O error).
  std::optional<Effect> Of(const osfile::FilePlace& place);

  // The suite folder's entry of Quorvin.ini, native, as found: reading it
  // reads what Quorvin.ini reads.  "" when the suite folder did not resolve.
  const std::string& native() const { return native_; }

 private:
  std::string native_;
  dev_t folderDev_ = 0;
  ino_t folderIno_ = 0;
  bool walked_ = false;
  int error_ = 0;
  osfile::PathChain chain_;
};

// The program file (a suite path; "X.exe" may lie here as "X"), native,
// as it may be started, or "" when it cannot be: `refusal` then says why
// in Spanish, naming it `name`, where it lies there but may not run (its
// owner left it without run bits, it is no file, or it cannot be looked
// at), and is empty where it is missing.  The mode its owner set stays as
// it is.
std::string ProgramToStart(const std::string& suitePath, const std::string& name, std::string& refusal);

// Puts the bytes an update brought in place of the file (`serverName` as
// the server gave it, `nativeTarget` its local copy), whole: they go to a
// temporary file beside it with everything the file must hold, are synced
// and only then renamed over it, so a cut at any point leaves the old file
// or the new one, never one without what it must hold:
//  - a file that becomes what this installation's Quorvin.ini reads,
//    whatever path reaches it (`settings`), holds this installation's
//    fingerprint lines, never the server's; one that would leave it
//    without a way to its file is not placed;
//  - a program ("*.exe") new to the installation gets run bits where it
//    may be read, as the file-creation mask left it; a file that is there
//    keeps the mode its owner set.
// Missing folders are created.  False with a Spanish `failure` when it
// could not be placed; the old file then stays as it was.
bool PlaceUpdatedFile(InstallationSettings& settings, const std::string& serverName,
                      const std::string& nativeTarget, const std::string& bytes, std::string& failure);

// The steps of PlaceUpdatedFile and ReplaceWithCopy, for tests that cut
// an update or a download at each.
enum class UpdateStep {
  TempMade,  // the temporary file made, still empty
  Written,   // every byte in it
  ModeSet,   // its mode final, not yet renamed
  Placed,    // renamed over the file
};
// Runs at each step; an empty function takes it away.
void SetUpdateStepHook(std::function<void(UpdateStep)> hook);

// Replaces the file with a copy of the source (a download) through a
// temporary file in the same folder and a rename, creating missing
// folders; the old file stays whole when anything fails, and so does one
// that the suite's Quorvin.ini reads or gets through to (`suiteFolder`'s
// InstallationSettings).  A file that is there keeps its mode; a new one
// is placed runnable when `program` says it is one to run.  True when the
// target now holds it.
bool ReplaceWithCopy(const std::string& suiteFolder, const std::string& nativeSource,
                     const std::string& nativeTarget, bool program = false);

}  // namespace updates
