#pragma once
// The agent's own file services: its settings file, the fingerprint check
// of the programs it starts from what the server delivered, ending the
// programs that run from a file about to be replaced, and replacing a file
// from a downloaded copy.
#include <string>
#include <vector>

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

// The fingerprint lines ("key=value") of Quorvin.ini as they stand.  A
// copy of Quorvin.ini that comes from the server (an update of the file, a
// restored configuration) must not bring fingerprints of its own, or the
// server could vouch for the programs it sends: KeepTrustedLines puts the
// lines taken before back in place of whatever the file holds now.
std::vector<std::string> TrustedLines(const std::string& suiteFolder);
void KeepTrustedLines(const std::string& suiteFolder, const std::vector<std::string>& kept);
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
// A program file newly written from the server ("*.exe") can be started
// like the one it stands for; files that were there keep their mode.
void MakeNewProgramRunnable(const std::string& suitePath);

// Replaces the file with a copy of the source through a temporary file in
// the same folder and a rename, creating missing folders; the old file
// stays whole when anything fails.  True when the target now holds it.
bool ReplaceWithCopy(const std::string& nativeSource, const std::string& nativeTarget);

}  // namespace updates
