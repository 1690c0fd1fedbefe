#include "apps/report_generators/to_dunesca/logic/dunesca_report.h"

#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/text/adds_var.h"
#include "suite_data/service_line.h"

namespace dunesca {

std::string ReportCode(std::string_view codAutorizacion) {
  std::string code = AddsVar::Var_Translate(std::string(codAutorizacion), "-", "");
  code = AddsVar::Var_Translate(code, "_", "");
  code = code.substr(0, 6);
  code = tools::TrimBlanks(code);
  if (code.empty()) return {};
  // The insurer's field is six digits: a code that is anything else (a
  // sign, a decimal separator, a letter) is no number there.
  for (char c : code) {
    if (c < '0' || c > '9') return {};
  }
  return AddsVar::Var_StringNormalizeLen(code, 6, "0", true);
}

std::string HourMinute(DateTime time) {
  DateTime::Parts p = time.Split();  // no valid date: midnight
  return tools::LastTwoDigits(p.hour) + tools::LastTwoDigits(p.minute);
}

std::string ReportLine(const ServiceRecord& service) {
  std::string code = ReportCode(service.CodAutorizacion);
  if (code.empty()) return {};
  return code + HourMinute(service.HoraInicio) + HourMinute(service.HoraPasadoMovil) +
         HourMinute(service.HoraLlegada) + HourMinute(service.HoraFinal) + "\r\n";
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
  // What ReportLine reads of a service.
  static const ModOstrevo::ServiceFieldSet kRead = ModOstrevo::FieldSet(
      {Id::CodAutorizacion, Id::HoraInicio, Id::HoraPasadoMovil, Id::HoraLlegada, Id::HoraFinal});
  std::string text;
  pump::Pacer pacer;
  std::string line;
  for (size_t i = 1; i < listLines.size(); ++i) {
    line = listLines[i];  // the parser takes its fields off the text
    text += ReportLine(ModOstrevo::LineToService(line, false, false, kRead));
    pacer.Tick();
  }
  return text;
}

std::string ReportFileName(std::string_view headerLine) {
  return reportnames::ReportFileName(headerLine, ".txt");
}

}  // namespace dunesca
