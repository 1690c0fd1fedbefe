#pragma once
// Whether another copy of this program runs for this user: a process of
// the same user whose executable is this process's executable file.
bool OtherCopyOfThisProgram();
