/*
 * Works out the names for copies of a report and removes the program's reports from a folder.
 * CopyBaseName and ViewerCopyPath both take the report's name apart through SplitReportName and
 * return an empty string when it does not fit. FreeCopyPath then turns a base name into a path not
 * yet taken, asking the caller's exists function instead of the disk. DeleteOwnReports stands
 * apart: it lists the folder and deletes by file name alone.
 */
#include "apps/report_generators/mirlento/logic/copy_names.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "apps/report_generators/report_names/report_names.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/files/os_path.h"
#include "core/text/adds_var.h"

namespace mirlento {

namespace {

struct Stamps {
  std::string c, s, e;
};

// Splits "C_S-E.xls"; false when it is not three stamps and ".xls".
bool SplitReportName(const std::string& name, Stamps& out) {
  // The length must be 42 + 2 + 4 = 48, which is tested first so that the fixed positions 14, 29
  // and 44 exist. The extension may be in either case.
  if (name.size() != 14 * 3 + 2 + 4 || name[14] != '_' || name[29] != '-' ||
      !win1252::EqualsNoCase(name.substr(44), ".xls"))
    return false;
  out = {name.substr(0, 14), name.substr(15, 14), name.substr(30, 14)};
  // The parts are already stored when this check fails, so out means something only after true.
  return reportnames::IsStamp(out.c) && reportnames::IsStamp(out.s) && reportnames::IsStamp(out.e);
}

// The stamp read as a date and written again, as the copy names take it.
std::string Normalised(const std::string& stamp) {
  // Falls back to the stamp as given if it cannot be read or its rewritten form is no stamp, so
  // the eight-character cuts in CopyBaseName stay in range.
  const std::optional<DateTime> d = AddsDateTime::ReadStamp(stamp);
  if (!d) return stamp;
  std::string again = AddsDateTime::Var_DateToString(*d);
  return reportnames::IsStamp(again) ? again : stamp;
}

}  // namespace

const std::vector<std::string>& NameSchemes() {
  static const std::vector<std::string> schemes = {
      win1252::FromUtf8("1. Fecha Hora Creación + Inicio + Final"),
      win1252::FromUtf8("2. Fecha Creación + Inicio + Final"),
      win1252::FromUtf8("3. Fecha Hora Creación"),
      win1252::FromUtf8("4. Fecha Hora Creación (corta)"),
  };
  return schemes;
}

std::string CopyBaseName(const std::string& reportName, const std::string& schemeEntry) {
  Stamps st;
  if (!SplitReportName(reportName, st)) return "";
  const std::string c = Normalised(st.c), s = Normalised(st.s), e = Normalised(st.e);
  // For 20240105093000_20240101000000-20240104235959.xls, scheme 2 gives
  // 20240105_20240101-20240104 when Normalised leaves the stamps unchanged.
  switch (schemeEntry.empty() ? '1' : schemeEntry[0]) {
    case '2':
      return c.substr(0, 8) + "_" + s.substr(0, 8) + "-" + e.substr(0, 8);
    case '3':
      return c;
    case '4':
      return c.substr(0, 8);
    default:
      return c + "_" + s + "-" + e;
  }
}

std::string FreeCopyPath(const std::string& folder, const std::string& base,
                         const std::function<bool(const std::string&)>& exists,
                         const std::function<void()>& between) {
  std::string path = folder + base + ".xls";
  // Ends only when exists returns false. If "r.xls" and "r (1).xls" are taken, the result is "r
  // (2).xls".
  for (long long n = 1; exists(path); ++n) {
    if (between) between();
    path = folder + base + " (" + std::to_string(n) + ").xls";
  }
  return path;
}

std::string WithFinalSeparator(const std::string& folder) {
  // An empty folder becomes a lone "\".
  if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) return folder;
  return folder + "\\";
}

std::string ViewerCopyPath(const std::string& workFolder, const std::string& reportName) {
  Stamps st;
  if (!SplitReportName(reportName, st)) return "";
  // Uses the stamp as it stands, not normalised, and adds no separator, so workFolder must already
  // end in one.
  return workFolder + st.c + ".xls";
}

int DeleteOwnReports(const std::string& workFolder) {
  const std::string native = ospath::Native(workFolder);
  if (native.empty()) return 0;
  int deleted = 0;
  for (const ospath::Entry& entry : ospath::ListFolder(native)) {
    if (entry.isDir || !reportnames::IsReportFileName(entry.name, ".xls")) continue;
    const std::string file = ospath::JoinNative(native, entry.native);
    std::error_code ec;
    // With the error code, remove returns false on failure instead of throwing, so the loop goes
    // on and counts only real deletions.
    if (!file.empty() && std::filesystem::remove(file, ec)) ++deleted;
  }
  return deleted;
}

}  // namespace mirlento
