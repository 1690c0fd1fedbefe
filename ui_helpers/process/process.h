#pragma once
// Starting programs with an argument list, never through a shell, and
// ending them (the running ones are listed by core/base/process_table.h).
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace ui {

// Splits a command line as the platform's programs split theirs: blanks
// separate, double quotes group, backslashes are literal except before a
// quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The native executable for a suite program name: a path maps through
// ospath::Native, a bare name is looked for in the current folder and then
// in PATH; "X.exe" also finds "X".  Empty when there is none.
std::string ResolveProgram(const std::string& program);

struct SpawnOptions {
  int stdinFd = -1;   // -1: inherit
  int stdoutFd = -1;  // -1: inherit
  bool stderrToNull = false;
  std::string workDir;  // native; empty: the current folder
};

// Starts the program (native path) with the argument list (suite texts;
// argv[0] included).  Returns the process id, or -1.
pid_t Spawn(const std::string& nativeProgram, const std::vector<std::string>& args,
            const SpawnOptions& opt = {});

// Opens a file (native path) with the program the desktop associates with
// its type, without waiting for it.  False at once when this machine has
// nothing to open documents with; otherwise `failed` runs later, on the
// window's thread, when the opener ends without having shown the file (no
// program for its type, or the program failed).
bool OpenDocument(const std::string& nativePath, std::function<void()> failed);

// Shows a report (suite path) with the desktop's program for it.  When no
// program shows it, the user is told so and where the file lies, so the
// click never passes in silence.  `open` is OpenDocument unless a caller
// puts another opener in its place.
using DocumentOpener = std::function<bool(const std::string& nativePath, std::function<void()> failed)>;
void ShowReportFile(QWidget* parent, const std::string& suitePath, const DocumentOpener& open = OpenDocument);

// Collects the process's exit in the background, so that a program we no
// longer wait for leaves no zombie.
void ReapLater(pid_t pid);

// Ends a program we started, serving the windows while it waits: one that
// has not ended `graceMs` after its window was asked to close (a box of its
// own open holds the request back, or it does not answer) is asked to end
// (SIGTERM), and after as long again it is killed.  Its end is collected.
// True once it has ended.
bool EndProgram(pid_t pid, int graceMs);

}  // namespace ui
