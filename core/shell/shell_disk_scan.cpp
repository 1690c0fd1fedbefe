// Recursive scans of a folder: its files matching a mask, or its folders,
// depth first and children first.
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "core/base/event_pump.h"
#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/datetime/datetime_locale.h"
#include "core/files/os_path.h"
#include "core/shell/adds_shell.h"

namespace {

// Local time of a file's last write.  A time that no date of the suite
// holds (after 9999-12-31, before the year 100) is no time, as one that
// cannot be read: a year below 100 would be read as a two-digit one (1 as
// 2001), one past 9999 would stop the whole scan.
bool WriteTime(const std::string& native, std::tm& tm) {
  if (native.empty()) return false;
  const posix_io::StatResult st = posix_io::Stat(native);
  if (!st) return false;
  time_t t = st.st.st_mtime;
  if (!::localtime_r(&t, &tm)) return false;
  const long long year = static_cast<long long>(tm.tm_year) + 1900;
  return year >= 100 && year <= 9999;
}

DateTime ToDate(const std::tm& tm) {
  return DateTime::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string Stamp(const std::tm& tm) { return AddsDateTime::Var_DateToString(ToDate(tm)); }

bool Skipped(const std::string& name) {
  // Hidden entries (a leading dot here) are neither listed nor entered.
  return name.empty() || name[0] == '.' || win1252::EqualsNoCase(name, "PAGEFILE.SYS");
}

struct Walk {
  std::string_view pattern;
  const std::function<void(const std::string&)>& status;
  const std::function<void(const std::string&)>& add;
  bool withDate;
  char sep;

  void Show(const std::string& folder) const {
    if (status) status(folder);
  }
  // Files of one folder matching the pattern; `stamp` picks the date form.
  // The folder is reached by its native path and each file by its name on
  // disk: the suite texts that are listed may not spell them.
  void Files(const std::string& folder, const std::string& native, bool stamp) const {
    Show(folder);
    pump::ProcessEvents();
    pump::ProcessEvents();
    if (native.empty()) return;
    for (const auto& e : ospath::MaskEntries(ospath::ListFolder(native), pattern)) {
      if (e.isDir || Skipped(e.name)) continue;
      std::string path = folder + sep + e.name;
      if (!withDate) {
        add(path);
        continue;
      }
      std::tm tm{};
      if (WriteTime(ospath::JoinNative(native, e.native), tm))
        add(path + "\t" + (stamp ? Stamp(tm) : datetime_detail::DateGeneralText(tm)));
    }
  }

  void Folder(const std::string& f, const std::string& native, bool top) const {
    pump::ProcessEvents();
    Show(f);
    pump::ProcessEvents();
    std::vector<std::pair<std::string, std::string>> subs;  // suite text, native path
    if (!native.empty()) {
      for (const auto& e : ospath::ListFolder(native))
        if (e.isDir && !Skipped(e.name))
          subs.emplace_back(f + sep + e.name, ospath::JoinNative(native, e.native));
    }
    pump::ProcessEvents();
    for (const auto& [s, n] : subs) {
      Folder(s, n, false);
      if (!pattern.empty()) {
        Files(s, n, true);
      } else {
        add(s);
      }
    }
    if (!top) return;
    if (!pattern.empty()) {
      Files(f, native, false);
    } else if (!withDate) {
      add(f);
    } else {
      std::tm tm{};
      if (!f.empty() && WriteTime(native, tm)) add(f + "\t" + datetime_detail::DateGeneralText(tm));
    }
  }
};

// The native folder a scan starts from ("" when it names none).
std::string StartNative(const std::string& f) { return f.empty() ? std::string(".") : ospath::Native(f); }

std::string StartFolder(std::string_view p) {
  std::string f(p);
  if (!f.empty() && f.back() == '\\') f.pop_back();
  return f;
}

// Entries join with "\" unless the start is a plain native path.
char SeparatorFor(const std::string& f) {
  return f.find('/') != std::string::npos && f.find('\\') == std::string::npos ? '/' : '\\';
}

}  // namespace

bool AddsShell::Disk_ScanRecursiveFiles(std::string_view pFilePath, std::string_view FilePattern,
                                        const std::function<void(const std::string&)>& StatusLabel,
                                        bool WithDateTime) {
  Disk_ScanRecursiveFiles_Lista.clear();
  std::string f = StartFolder(pFilePath);
  // Entries are gathered apart: a scan started from the window while this
  // one runs replaces the list, and this one's entries must not mix in.
  std::vector<std::string> found;
  std::function<void(const std::string&)> add = [&](const std::string& e) { found.push_back(e); };
  Walk w{FilePattern, StatusLabel, add, WithDateTime, SeparatorFor(f)};
  w.Folder(f, StartNative(f), true);
  Disk_ScanRecursiveFiles_Lista = std::move(found);
  return true;
}

bool AddsShell::Disk_ScanRecursiveDirAndOrFiles(const std::function<void()>& clear,
                                                const std::function<void(const std::string&)>& add,
                                                std::string_view pFilePath, std::string_view FilePattern,
                                                const std::function<void(const std::string&)>& StatusLabel) {
  if (clear) clear();
  std::string f = StartFolder(pFilePath);
  std::function<void(const std::string&)> sink = [&](const std::string& e) {
    if (add) add(e);
  };
  Walk w{FilePattern, StatusLabel, sink, false, SeparatorFor(f)};
  w.Folder(f, StartNative(f), true);
  return true;
}

namespace shellfs {}  // namespace shellfs
