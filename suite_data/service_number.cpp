#include "suite_data/service_number.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/adds_core.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/files/os_file.h"
#include "core/ini/cls_ini.h"
#include "suite_data/suite_config.h"

namespace ModOstrevo {
namespace {

constexpr long long kPlaceholderCounter = 998;
constexpr long long kLastCounter = 999;

long long StoredCounter(const std::string& text) {
  std::string t = tools::TrimBlanks(text);
  long long n = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), n);
  // A negative counter is no counter either: restarting at 001 would reuse numbers.
  if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size() || n < 0)
    throw AddsError(AddsError::Kind::TypeMismatch,
                    "El contador de servicios \"" + text + "\" no es un numero.");
  return n;
}

// The counters' file of a base folder, resolved as the taking resolves it.
// The window breathes here, before the lock and never while it is held: a
// second taking from a window event would wait on this one forever.
std::string CountersFile(std::string& baseFolder) {
  if (baseFolder.empty()) baseFolder = BaseFolder.empty() ? ProgramFolder() : BaseFolder;
  baseFolder = WithFinalBackslash(baseFolder);
  pump::ProcessEvents();
  return baseFolder + "Contadores.ini";
}

// The lock of the counters' file, waited for up to kLockWaitMs by trying
// it again and again while the window handles its events: a holder that
// lives on stuck (a stopped program) must not freeze the window for all
// the wait.  Not locked when the wait ran out or the lock cannot be had.
void WaitForLock(const std::string& path, std::optional<osfile::FileLock>& lock) {
  const pump::Millis until = pump::Now() + osfile::kLockWaitMs;
  pump::Millis pause = 1;
  for (;;) {
    lock.emplace(path, 0);
    if (lock->locked() || !lock->busy() || pump::Now() >= until) return;
    pump::ProcessEvents();
    pump::Sleep(pause);
    pause = std::min<pump::Millis>(pause * 2, 10);
  }
}

}  // namespace

ServiceCounter::ServiceCounter(std::string& baseFolder, bool* busy) : path_(CountersFile(baseFolder)) {
  WaitForLock(path_, lock_);
  if (busy) *busy = !lock_->locked() && lock_->busy();
  if (!lock_->locked()) throw AddsError(AddsError::Kind::FileError, "No se pudo bloquear " + path_ + ".");
}

std::string ServiceCounter::Next() {
  // The file locked, not the path again: a link pointed elsewhere since
  // leads to a file that another taker may hold.
  clsINI counters;
  counters.ReadLockedFile(path_, *lock_);
  if (counters.LoadFailed()) throw AddsError(AddsError::Kind::FileError, "No se pudo leer " + path_ + ".");

  const std::string section = CountersPerDestination ? "Servicio " + PendingFolder : "Servicio";
  std::string prefixKey = "Ultimo Prefijo", numberKey = "Ultimo Numero";
  std::string prefix = counters.ReadFrom(section, prefixKey, "19990101");
  std::string stored = counters.ReadFrom(section, numberKey, "0");
  const std::string today = AddsCore::Var_DateToString(DateTime::Now()).substr(0, 8);

  long long counter = 1;
  if (prefix != today) {
    prefix = today;
  } else {
    counter = StoredCounter(stored) + 1;
    // yyyymmdd998 is the placeholder's shape: a real number never takes it.
    if (counter == kPlaceholderCounter) ++counter;
  }
  if (counter > kLastCounter)
    throw AddsError(AddsError::Kind::Overflow, "No quedan numeros de servicio para el dia " + today + ".");

  char digits[24];
  std::snprintf(digits, sizeof digits, "%03lld", counter);
  counters.WriteTo(section, prefixKey, prefix);
  counters.WriteTo(section, numberKey, digits);
  counters.WriteIniFile();
  if (counters.Changed()) throw AddsError(AddsError::Kind::FileError, "No se pudo guardar " + path_ + ".");
  return prefix + digits;
}

std::string NextServiceNumber(std::string& baseFolder) { return ServiceCounter(baseFolder).Next(); }

}  // namespace ModOstrevo
