/*
 * Turns a summary list's header line into the dates and count a window shows, and clears a folder
 * of its report files. ReadHeaderTexts cuts the line field by field and hands each stamp to
 * StampText, which formats it through DayText or DayTimeText. DeleteReportFiles works apart from
 * that and leaves the choice of files to IsReportFileName.
 */
#include "apps/report_generators/report_names/report_folder.h"

#include <langinfo.h>
#include <unistd.h>

#include <array>

#include "apps/report_generators/report_names/report_names.h"
#include "core/base/adds_error.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/text/adds_var.h"

namespace reportnames {
namespace {

// The character the locale's time format puts after the hour.
std::string TimeSeparator() {
  std::string_view format = ::nl_langinfo(T_FMT);
  size_t at = format.find("%H");
  if (at == std::string_view::npos) at = format.find("%I");
  // With "%H:%M:%S" the hour code sits at 0, so the character at 2, ":", is taken; "%I.%M" gives
  // ".". A format with neither code, such as "%T", or with another code right behind the hour
  // falls back to ":".
  if (at != std::string_view::npos && at + 2 < format.size() && format[at + 2] != '%')
    return std::string(1, format[at + 2]);
  return ":";
}

std::string StampText(const std::string& stamp, bool withTime) {
  const std::optional<DateTime> d = AddsDateTime::ReadStamp(stamp);
  if (d && d->IsValid()) return withTime ? DayTimeText(*d) : DayText(*d);
  return stamp;  // a stamp that is no date is shown as it stands
}

}  // namespace

std::string DayText(DateTime date) { return DayText(date, AddsDateTime::Win_LocaleDateSeparator()); }

std::string DayText(DateTime date, std::string_view sep) {
  const DateTime::Parts p = date.Split();  // years 100 to 9999
  auto two = [](int v) {
    return std::array<char, 2>{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
  };
  // The year goes out as two pairs: 2010 gives 20 and 10.
  const std::array<char, 2> day = two(p.day), month = two(p.month), century = two(p.year / 100),
                            year = two(p.year);
  std::string text;
  text.reserve(8 + 2 * sep.size());
  text.append(day.data(), 2).append(sep).append(month.data(), 2).append(sep);
  text.append(century.data(), 2).append(year.data(), 2);
  return text;
}

std::string DayTimeText(DateTime date) {
  DateTime::Parts p = date.Split();
  return DayText(date) + " " + tools::LastTwoDigits(p.hour) + TimeSeparator() +
         tools::LastTwoDigits(p.minute);
}

HeaderTexts ReadHeaderTexts(std::string_view headerLine) {
  std::string rest(headerLine);
  HeaderTexts t;
  t.created = StampText(AddsVar::Var_GetPart(rest, "\t", true), true);
  t.periodStart = StampText(AddsVar::Var_GetPart(rest, "\t", true), false);
  t.periodEnd = StampText(AddsVar::Var_GetPart(rest, "\t", true), false);
  // Every cut shortens rest, so the calls must keep the field order. These three drop what stands
  // between the period and the count: "\t\t\t12" becomes "12".
  for (int filter = 0; filter < 3; ++filter) AddsVar::Var_GetPart(rest, "\t", true);
  t.count = rest;
  return t;
}

int DeleteReportFiles(std::string_view folder, std::string_view extension) {
  const std::string native = ospath::Native(folder);
  if (native.empty()) return 0;
  int deleted = 0;
  for (const ospath::Entry& e : ospath::ListFolder(native)) {
    if (e.isDir || !IsReportFileName(e.name, extension)) continue;
    // The text name decided the match, but the file is reached by its native name.
    const std::string path = ospath::JoinNative(native, e.native);
    if (!path.empty() && ::unlink(path.c_str()) == 0) ++deleted;
  }
  return deleted;
}

}  // namespace reportnames
