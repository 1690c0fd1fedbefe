#pragma once
// The administration program's help file: named at start, opened on
// request with the desktop's program for it, and closed at the end.
#include <cstdint>
#include <functional>
#include <string>

namespace ContextIDs {

// The owner window given to InitHelp; 0 until then.
inline int32_t HelpWindowHandle = 0;

// Keeps the handle and names the help file: "Pellamar.HLP" in the program
// folder.
void InitHelp(long long windowHandle);

// Closes help.  There is no help viewer of our own to close: the file was
// handed to the desktop's program, which the user closes; nothing fails.
void QuitHelp();

// The help file named by InitHelp (empty before).
std::string HelpFile();

// Opens the help file with the desktop's associated program; false when the
// file is missing or nothing could be started.
bool ShowHelp();

// Replaces the way a file is opened (the window layer's own, or a test's).
void SetHelpOpener(std::function<bool(const std::string& suitePath)> opener);

}  // namespace ContextIDs
