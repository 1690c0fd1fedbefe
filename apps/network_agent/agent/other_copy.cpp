// Another copy of the running program, found in the process table.
#include "apps/network_agent/agent/other_copy.h"

#include <unistd.h>

#include "apps/network_agent/updates/restore_place.h"
#include "core/base/event_pump.h"
#include "core/base/process_table.h"

bool OtherCopyOfThisProgram() {
  const pid_t me = ::getpid();
  const auto self = processes::ExecutableOf(me);
  if (!self) return false;
  const uid_t uid = ::getuid();
  for (const int pid : processes::Ids()) {
    if (pid == me || processes::OwnerOf(pid) != uid) continue;
    // Deleted counts too: a copy started before its file was replaced runs
    // another program than ours.
    if (processes::ExecutableOf(pid) == self) return true;
  }
  return false;
}

bool RestoreRunningIn(const std::string& nativeFolder) { return updates::RestoreRunsIn(nativeFolder); }

bool WaitForRestoreToEnd(const std::string& nativeFolder, std::chrono::milliseconds limit) {
  const pump::Millis end = pump::Now() + limit.count();
  while (RestoreRunningIn(nativeFolder)) {
    if (pump::Now() >= end) return false;
    pump::ProcessEvents();
    pump::Sleep(50);
  }
  return true;
}
