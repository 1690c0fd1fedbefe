/*
 * Converts between the delays file's text and the board's row strings, and decides when the file
 * needs writing. Loading drops blank lines, lets the table reader split the text and rebuilds each
 * entry as a row; saving cuts each row back to zone and delay before comparing or writing. Apart
 * from the file itself no state is kept between calls, so the caller holds the rows. Time
 * arithmetic goes through whole seconds, which both delay stepping and the file's age rely on.
 */
#include "apps/network_agent/delay_board/logic/delays_file.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/base/posix_io.h"
#include "core/base/win1252.h"
#include "core/convert/adds_convert.h"
#include "core/files/adds_file.h"
#include "core/files/os_path.h"

namespace demoras {
namespace {

const std::string kTab = "\t";
const std::string kCrLf = "\r\n";

// A blank line would make the table reader take the whole rest of the text
// as one record, and the zones after it would be lost at the next save;
// the board never writes one, but a hand-edited file may hold it.
// One pass: a CR LF is dropped at the start and after another CR LF.
std::string WithoutBlankLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    // Testing the output rather than the input handles runs of any length: "A", CR LF, CR LF, CR
    // LF, "B" keeps only the first CR LF. A lone CR or LF is copied as it stands.
    if (text.compare(i, kCrLf.size(), kCrLf) == 0 && (out.empty() || out.ends_with(kCrLf))) {
      i += kCrLf.size();
      continue;
    }
    out += text[i++];
  }
  return out;
}

// The serial counts days as a double, so a time may land just under its second; truncating instead
// of rounding could then lose a whole minute.
long long SecondsOf(DateTime d) { return std::llround(d.serial * 86400.0); }

// Plain division rounds towards zero, which would put -30 and 30 seconds in the same minute; here
// -30 / 60 gives -1.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::string DelaysFilePath(const std::string& programFolder) {
  return programFolder + "\\OstrevoDemoras.txt";
}

std::string SoundFolder(const std::string& programFolder) { return programFolder + "\\resources\\"; }

std::string MakeRow(const std::string& zone, const std::string& delay) { return zone + kTab + delay + kTab; }

std::string RowZone(const std::string& row) { return row.substr(0, row.find('\t')); }

std::string RowDelay(const std::string& row) {
  size_t first = row.find('\t');
  if (first == std::string::npos) return "";
  size_t second = row.find('\t', first + 1);
  return row.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

std::vector<std::string> RowsFromText(const std::string& text) {
  AddsConvert table;
  std::string fieldSep = kTab;
  const long n = table.Script_SecuenciaProcesa(WithoutBlankLines(text), kCrLf, fieldSep);
  std::vector<std::string> rows;
  bool mecanica = false, grua = false;
  for (long i = 1; i <= n; ++i) {
    const std::string name = table.Script_RetornaVariableIndex(i).value_or("");
    if (name.empty()) continue;
    rows.push_back(MakeRow(name, table.Script_RetornaContenidoIndex(i).value_or("")));
    // Case is ignored only for this test; the row keeps the file's spelling, so "grua" stays and
    // no second "Grua" is added.
    mecanica = mecanica || win1252::EqualsNoCase(name, kMecanica);
    grua = grua || win1252::EqualsNoCase(name, kGrua);
  }
  if (!mecanica) rows.push_back(MakeRow(kMecanica, kDefaultDelay));
  if (!grua) rows.push_back(MakeRow(kGrua, kDefaultDelay));
  return rows;
}

std::string TextFromRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const auto& row : rows) text += RowZone(row) + kTab + RowDelay(row) + kTab + kCrLf;
  return text;
}

std::string CleanZoneName(const std::string& typed) {
  std::string name = typed;
  for (char& c : name)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return name;
}

std::string StepDelay(const std::string& delay, int minutes) {
  constexpr long long kDay = 86400;
  long long seconds = 0;
  DateTime value;
  if (AddsDateTime::Var_IsDate(delay, &value)) {
    // Only the time of day counts; a date alone is midnight.
    seconds = SecondsOf(value) % kDay;
    if (seconds < 0) seconds += kDay;
  }
  seconds += minutes * 60LL;
  // The clamp must come before the wrap: 00:10 less 15 minutes is -300 seconds and becomes 0,
  // while 23:50 plus 15 is 86700 and wraps to 300, "00:05".
  if (seconds < 0) seconds = 0;  // a delay below zero is no delay
  seconds %= kDay;
  char out[8];
  std::snprintf(out, sizeof out, "%02lld:%02lld", seconds / 3600, (seconds / 60) % 60);
  return out;
}

long long MinutesBetween(DateTime from, DateTime to) {
  // Each side is floored to its minute before subtracting, so 10:00:59 to 10:01:00 counts 1 and
  // 10:00:30 to 10:00:59 counts 0.
  return FloorDiv(SecondsOf(to), 60) - FloorDiv(SecondsOf(from), 60);
}

std::optional<DateTime> FileWriteTime(const std::string& suitePath) {
  const std::string native = ospath::Native(suitePath);
  if (native.empty()) return std::nullopt;
  const posix_io::StatResult st = posix_io::Stat(native);
  if (!st) return std::nullopt;
  std::tm tm{};
  const time_t t = st.st.st_mtime;
  if (!::localtime_r(&t, &tm)) return std::nullopt;
  try {
    return DateTime::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                               tm.tm_sec);
  } catch (...) {
    return std::nullopt;
  }
}

SaveOutcome SaveDelaysFile(const std::string& path, const std::vector<std::string>& rows, DateTime now) {
  SaveOutcome outcome;
  const std::string text = TextFromRows(rows);
  osfile::ReadStatus status;
  const std::string current = AddsFile::File_ReadBinary(path, status);
  if (status == osfile::ReadStatus::Ok && current == text) {
    const std::optional<DateTime> written = FileWriteTime(path);
    // An unknown write time leads to a rewrite. A write time later than `now` gives a negative
    // count, so unchanged text is skipped.
    if (written && MinutesBetween(*written, now) < kRewriteMinutes) {
      outcome.skipped = true;
      return outcome;
    }
  }
  // When this write fails, both outcome flags stay false, which is how the caller tells failure
  // from a skip.
  AddsFile::File_SaveBinary(path, text, outcome.written);
  return outcome;
}

std::vector<std::string> LoadDelaysFile(const std::string& path, osfile::ReadStatus& status) {
  // A missing file still yields the two default rows, so only `status` tells it from an empty one.
  return RowsFromText(AddsFile::File_ReadBinary(path, status));
}

}  // namespace demoras
