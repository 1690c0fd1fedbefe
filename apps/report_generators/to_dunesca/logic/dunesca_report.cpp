#include "apps/report_generators/to_dunesca/logic/dunesca_report.h"

#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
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

std::string ListReportText(const std::vector<std::string_view>& listLines) {
  using Id = ModOstrevo::ServiceFieldId;
  // What ReportLine reads of a service: its code, and its times only when
  // the code gives the service a line.
  static const ModOstrevo::ServiceFieldSet kCode = ModOstrevo::FieldSet({Id::CodAutorizacion});
  static const ModOstrevo::ServiceFieldSet kTimes =
      ModOstrevo::FieldSet({Id::HoraInicio, Id::HoraPasadoMovil, Id::HoraLlegada, Id::HoraFinal});
  constexpr size_t kLineSize = 6 + 4 * 4 + 2;
  std::string text;
  if (listLines.size() > 1) text.reserve((listLines.size() - 1) * kLineSize);
  pump::Pacer pacer;
  ServiceRecord service;  // its fields' buffers serve every line
  for (size_t i = 1; i < listLines.size(); ++i) {
    ModOstrevo::ReadServiceLine(listLines[i], false, false, kCode, service);
    const std::string code = ReportCode(service.CodAutorizacion);
    if (!code.empty()) {
      ModOstrevo::ReadServiceLine(listLines[i], false, false, kTimes, service);
      AppendReportLine(text, code, service);
    }
    pacer.Tick();
  }
  return text;
}

std::string ReportFileName(std::string_view headerLine) {
  return reportnames::ReportFileName(headerLine, ".txt");
}

}  // namespace dunesca
