#include "apps/report_generators/to_dunesca/logic/dunesca_report.h"

#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/files/os_file.h"
#include "core/text/adds_var.h"
#include "suite_data/service_line.h"

namespace dunesca {

std::string ReportCode(std::string_view codAutorizacion) {
  // The code without its "-" and "_": its first six characters, trimmed.
  char kept[6];
  size_t n = 0;
  for (size_t i = 0; i < codAutorizacion.size() && n < sizeof kept; ++i)
    if (codAutorizacion[i] != '-' && codAutorizacion[i] != '_') kept[n++] = codAutorizacion[i];
  const std::string_view code = tools::TrimBlanksView(std::string_view(kept, n));
  if (code.empty()) return {};
  // The insurer's field is six digits: a code that is anything else (a
  // sign, a decimal separator, a letter) is no number there.
  for (char c : code) {
    if (c < '0' || c > '9') return {};
  }
  std::string field(sizeof kept - code.size(), '0');
  field += code;
  return field;
}

namespace {

void AppendHourMinute(std::string& text, DateTime time) {
  const DateTime::Parts p = time.SplitTime();  // no valid date: midnight
  const char digits[4] = {static_cast<char>('0' + p.hour / 10), static_cast<char>('0' + p.hour % 10),
                          static_cast<char>('0' + p.minute / 10), static_cast<char>('0' + p.minute % 10)};
  text.append(digits, sizeof digits);
}

// The service's line at the end of the text, if it has one.
void AppendReportLine(std::string& text, const std::string& code, const ServiceRecord& service) {
  text += code;
  for (DateTime t : {service.HoraInicio, service.HoraPasadoMovil, service.HoraLlegada, service.HoraFinal})
    AppendHourMinute(text, t);
  text += "\r\n";
}

}  // namespace

std::string HourMinute(DateTime time) {
  std::string text;
  AppendHourMinute(text, time);
  return text;
}

std::string ReportLine(const ServiceRecord& service) {
  const std::string code = ReportCode(service.CodAutorizacion);
  std::string line;
  if (!code.empty()) AppendReportLine(line, code, service);
  return line;
}

std::string ReportText(const std::vector<ServiceRecord>& services) {
  std::string text;
  pump::Pacer pacer;
  for (const ServiceRecord& s : services) {
    text += ReportLine(s);
    pacer.Tick();
  }
  return text;
}

namespace {

// The hour and minute of a time field's text.  A stamp of a calendar day's
// time as it stands gives its own digits, as the time it reads as would;
// any other text is read as the reading of a line reads it.
void AppendHourMinute(std::string& text, std::string_view field) {
  if (AddsDateTime::PlainStampParts(field))
    text.append(field.substr(8, 4));
  else
    AppendHourMinute(text, ModOstrevo::LineTime(field));
}

// The report of a list's services, handed to `put` a piece of some 64 KiB
// at a time: a year's report is never held whole.  False as soon as `put`
// fails.
template <class Put>
bool PutListReport(const ModOstrevo::TextLines& listLines, Put put) {
  using Id = ModOstrevo::ServiceFieldId;
  // What ReportLine reads of a service: its code, and its times when the
  // code gives the service a line.
  static constexpr Id kRead[] = {Id::CodAutorizacion, Id::HoraInicio, Id::HoraPasadoMovil, Id::HoraLlegada,
                                 Id::HoraFinal};
  constexpr size_t kPiece = 64 * 1024, kLineSize = 6 + 4 * 4 + 2;
  std::string piece;
  piece.reserve(kPiece + kLineSize);
  pump::Pacer pacer;
  std::string_view texts[std::size(kRead)];
  for (size_t i = 1; i < listLines.size(); ++i) {
    ModOstrevo::ReadServiceTexts(listLines[i], kRead, texts);
    const std::string code = ReportCode(texts[0]);
    if (!code.empty()) {
      piece += code;
      for (size_t t = 1; t < std::size(texts); ++t) AppendHourMinute(piece, texts[t]);
      piece += "\r\n";
      if (piece.size() >= kPiece) {
        if (!put(std::string_view(piece))) return false;
        piece.clear();
      }
    }
    pacer.Tick();
  }
  return piece.empty() || put(std::string_view(piece));
}

}  // namespace

std::string ListReportText(const ModOstrevo::TextLines& listLines) {
  std::string text;
  PutListReport(listLines, [&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

bool WriteListReport(const std::string& path, const ModOstrevo::TextLines& listLines) {
  osfile::AtomicFile file;
  if (!file.Open(path)) return false;
  if (!PutListReport(listLines, [&file](std::string_view piece) { return file.Write(piece); })) {
    file.Abort();
    return false;
  }
  return file.Commit();
}

std::string ReportFileName(std::string_view headerLine) {
  return reportnames::ReportFileName(headerLine, ".txt");
}

}  // namespace dunesca
