#pragma once
// Whether another copy of this program runs for this user: a process of
// the same user whose executable is this process's executable file.
#include <chrono>
#include <string>

bool OtherCopyOfThisProgram();

// Whether a copy of the agent (this one or another) is restoring files into
// the folder (a native path) now: ending it would cut the restore short.
bool RestoreRunningIn(const std::string& nativeFolder);

// Waits, the window's events served, until no restore runs in the folder,
// at most `limit`.  True when none runs (at once when none did).
bool WaitForRestoreToEnd(const std::string& nativeFolder, std::chrono::milliseconds limit);
