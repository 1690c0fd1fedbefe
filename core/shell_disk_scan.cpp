// Recursive scans of a folder: its files matching a mask, or its folders,
// depth first and children first.
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "core/adds_datetime.h"
#include "core/adds_shell.h"
#include "core/event_pump.h"
#include "core/os_path.h"
#include "core/win1252.h"

namespace {

// Local time of a file's last write.
bool WriteTime(const std::string& suitePath, std::tm& tm) {
  std::string native = ospath::Native(suitePath);
  struct stat st;
  if (native.empty() || ::stat(native.c_str(), &st) != 0) return false;
  time_t t = st.st_mtime;
  return ::localtime_r(&t, &tm) != nullptr;
}

DateTime ToDate(const std::tm& tm) {
  return DateTime::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string Stamp(const std::tm& tm) { return AddsDateTime::Var_DateToString(ToDate(tm)); }

// The date's general text in the user's locale: the short date (its order
// and separator, four-digit year), a blank and the long time; the date
// alone at exactly midnight.
std::string GeneralText(const std::tm& tm) {
  std::string sep;
  std::string order = AddsDateTime::Win_LocaleDatePattern(sep);  // "dd/mm/yyyy" and the like
  char part[16];
  std::string date;
  for (size_t i = 0; i < order.size();) {
    char c = order[i];
    size_t n = order.find_first_not_of(c, i);
    if (n == std::string::npos) n = order.size();
    if (c == 'd') {
      std::snprintf(part, sizeof part, "%02d", tm.tm_mday);
    } else if (c == 'm') {
      std::snprintf(part, sizeof part, "%02d", tm.tm_mon + 1);
    } else if (c == 'y') {
      std::snprintf(part, sizeof part, "%04d", tm.tm_year + 1900);
    } else {
      std::snprintf(part, sizeof part, "%s", sep.c_str());
    }
    date += part;
    i = n;
  }
  if (!tm.tm_hour && !tm.tm_min && !tm.tm_sec) return date;
  locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  char buf[64];
  size_t len = ::strftime_l(buf, sizeof buf, ::nl_langinfo_l(T_FMT, loc), &tm, loc);
  ::freelocale(loc);
  return date + " " + win1252::FromUtf8(std::string(buf, len));
}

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
  std::string Native(const std::string& folder) const {
    return folder.empty() ? std::string(".") : ospath::Native(folder);
  }

  // Files of one folder matching the pattern; `stamp` picks the date form.
  void Files(const std::string& folder, bool stamp) const {
    Show(folder);
    pump::ProcessEvents();
    pump::ProcessEvents();
    std::string native = Native(folder);
    if (native.empty()) return;
    for (const auto& e : ospath::ListFolder(native)) {
      if (e.isDir || Skipped(e.name) || !ospath::MaskMatch(pattern, e.name)) continue;
      std::string path = folder + sep + e.name;
      if (!withDate) {
        add(path);
        continue;
      }
      std::tm tm{};
      if (WriteTime(path, tm)) add(path + "\t" + (stamp ? Stamp(tm) : GeneralText(tm)));
    }
  }

  void Folder(const std::string& f, bool top) const {
    pump::ProcessEvents();
    Show(f);
    pump::ProcessEvents();
    std::vector<std::string> subs;
    std::string native = Native(f);
    if (!native.empty()) {
      for (const auto& e : ospath::ListFolder(native))
        if (e.isDir && !Skipped(e.name)) subs.push_back(f + sep + e.name);
    }
    pump::ProcessEvents();
    for (const auto& s : subs) {
      Folder(s, false);
      if (!pattern.empty()) {
        Files(s, true);
      } else {
        add(s);
      }
    }
    if (!top) return;
    if (!pattern.empty()) {
      Files(f, false);
    } else if (!withDate) {
      add(f);
    } else {
      std::tm tm{};
      if (WriteTime(f, tm)) add(f + "\t" + GeneralText(tm));
    }
  }
};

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
  w.Folder(f, true);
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
  w.Folder(f, true);
  return true;
}

namespace shellfs {
std::string DateGeneralText(const std::tm& tm) { return GeneralText(tm); }
}  // namespace shellfs
