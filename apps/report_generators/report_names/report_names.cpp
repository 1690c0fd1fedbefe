/*
 * Builds and recognises the file names of reports and finds the summary list a command line asks
 * for. ReportFileName and IsReportFileName are two sides of one pattern and must change together;
 * both rest on IsStamp. SummaryListFile takes the name through SummaryListName first, so a refused
 * name never reaches the folder lookup.
 */
#include "apps/report_generators/report_names/report_names.h"

#include "core/base/win1252.h"
#include "core/files/os_path.h"
#include "core/text/adds_var.h"

namespace reportnames {
namespace {

bool EndsWithNoCase(std::string_view name, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a name shorter than
  // the tail.
  return name.size() >= tail.size() && win1252::EqualsNoCase(name.substr(name.size() - tail.size()), tail);
}

}  // namespace

HeaderStamps ReadHeaderStamps(std::string_view headerLine) {
  std::string rest(headerLine);
  HeaderStamps s;
  s.created = AddsVar::Var_GetPart(rest, "\t", true);
  s.periodStart = AddsVar::Var_GetPart(rest, "\t", true);
  s.periodEnd = AddsVar::Var_GetPart(rest, "\t", true);
  return s;
}

bool IsStamp(std::string_view text) {
  if (text.size() != 14) return false;
  // Only digits are checked, not the calendar: "99999999999999" passes.
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string ReportFileName(std::string_view headerLine, std::string_view extension) {
  HeaderStamps s = ReadHeaderStamps(headerLine);
  if (!IsStamp(s.created) || !IsStamp(s.periodStart) || !IsStamp(s.periodEnd)) return {};
  return s.created + "_" + s.periodStart + "-" + s.periodEnd + std::string(extension);
}

bool IsReportFileName(std::string_view name, std::string_view extension) {
  if (!EndsWithNoCase(name, extension)) return false;
  std::string_view stem = name.substr(0, name.size() - extension.size());
  // 44 characters: stamps at 0, 15 and 30, with "_" at 14 and "-" at 29. The length test keeps the
  // fixed positions inside the stem.
  if (stem.size() == 14 + 1 + 14 + 1 + 14) {
    return IsStamp(stem.substr(0, 14)) && stem[14] == '_' && IsStamp(stem.substr(15, 14)) &&
           stem[29] == '-' && IsStamp(stem.substr(30, 14));
  }
  return win1252::EqualsNoCase(extension, ".xls") && IsStamp(stem);
}

std::string SummaryListName(std::string_view commandLine) {
  size_t b = 0, e = commandLine.size();
  while (b < e && commandLine[b] == ' ') ++b;
  while (e > b && commandLine[e - 1] == ' ') --e;
  std::string_view name = commandLine.substr(b, e - b);
  if (name.empty()) return "Master.lst";
  if (name == "." || name == "..") return {};
  // Unsigned, so that a byte such as 0xF1 counts as 241 and is not taken for a control character.
  for (unsigned char c : name) {
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return {};
  }
  return std::string(name);
}

std::string CommandLine(int argc, const char* const* argv) {
  std::string line;
  // Starts at 1 to leave out the program's name.
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

std::string SummaryListFile(const std::string& nativeFolder, std::string_view commandLine) {
  const std::string name = SummaryListName(commandLine);
  return name.empty() ? std::string() : ospath::NativeNameIn(nativeFolder, name);
}

}  // namespace reportnames
