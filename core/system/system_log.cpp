/*
 * Builds one stamped, tab-separated line and appends it to a log file, either named by the caller
 * or derived from today's date. Both public writers share one helper and differ only in whether
 * pending events are processed afterwards. The folder for lines without a file name is
 * process-wide state behind a mutex, and an empty value falls back to the program's own folder.
 */
#include <langinfo.h>
#include <locale.h>

#include <ctime>
#include <filesystem>
#include <mutex>

#include "core/base/event_pump.h"
#include "core/files/adds_file.h"
#include "core/files/os_path.h"
#include "core/system/adds_system.h"

namespace {

// The user's time separator, from the locale's time format.
std::string TimeSeparator() {
  locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  std::string fmt = loc ? ::nl_langinfo_l(T_FMT, loc) : "%H:%M:%S";
  if (loc) ::freelocale(loc);
  // Takes the character right after the hour field: "%H.%M.%S" gives ".". A format such as "%T"
  // has no hour field of its own, so the colon below answers. The bound keeps fmt[i + 2] inside
  // the string.
  for (size_t i = 0; i + 2 < fmt.size(); ++i) {
    if (fmt[i] == '%' && (fmt[i + 1] == 'H' || fmt[i + 1] == 'I' || fmt[i + 1] == 'k' || fmt[i + 1] == 'l'))
      return std::string(1, fmt[i + 2]);
  }
  return ":";
}

std::mutex& LogFolderMutex() {
  static std::mutex m;
  return m;
}

// Call with LogFolderMutex held, because this hands out a reference to the shared string.
std::string& LogFolder() {
  static std::string folder;
  return folder;
}

std::string ProgramLogFolder() {
  std::lock_guard<std::mutex> lock(LogFolderMutex());
  return LogFolder().empty() ? ospath::ProgramFolder() : LogFolder();
}

void WriteLogLine(std::string_view pOperacion, std::string_view pDescripcion, std::string_view LogFileName) {
  // One clock reading serves both the stamp and the file name, so a line written around midnight
  // lands in the file of its own date.
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  std::string sep = TimeSeparator();
  char date[16], hour[4], min[4], sec[4];
  std::strftime(date, sizeof date, "%d-%m-%Y", &tm);
  std::strftime(hour, sizeof hour, "%H", &tm);
  std::strftime(min, sizeof min, "%M", &tm);
  std::strftime(sec, sizeof sec, "%S", &tm);
  std::string line = "[" + std::string(date) + " " + hour + sep + min + sep + sec + "]\t" +
                     std::string(pOperacion) + "\t" + std::string(pDescripcion) + "\r\n";
  std::string file;
  if (LogFileName.empty()) {
    char month[16], day[8];
    std::strftime(month, sizeof month, "%Y-%m", &tm);
    std::strftime(day, sizeof day, "%d", &tm);
    // The log lies below the program's folder; where that is unknown the
    // line is written nowhere rather than below "/".
    const std::string folder = ProgramLogFolder();
    if (folder.empty()) return;
    file = ospath::SuiteForm(folder) + "\\Log\\" + month + "\\" + day + ".log";
  } else {
    file = std::string(LogFileName);
  }
  AddsFile::File_AppendBinary(file, line);
}

}  // namespace

bool AddsSystem::App_Log(std::string_view pOperacion, std::string_view pDescripcion,
                         std::string_view LogFileName) {
  WriteLogLine(pOperacion, pDescripcion, LogFileName);
  // Runs after the line is written, so lines logged by an event handler follow this one.
  pump::ProcessEvents();
  return false;
}

void AddsSystem::App_LogWithoutEvents(std::string_view pOperacion, std::string_view pDescripcion,
                                      std::string_view LogFileName) {
  WriteLogLine(pOperacion, pDescripcion, LogFileName);
}

void AddsSystem::SetLogFolder(std::string nativeFolder) {
  std::lock_guard<std::mutex> lock(LogFolderMutex());
  LogFolder() = std::move(nativeFolder);
}
