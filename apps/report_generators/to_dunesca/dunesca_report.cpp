/*
 * Builds the text of the report from service records, one fixed-width line each. ReportText joins
 * what ReportLine gives for each record, and ReportLine puts the code from ReportCode before four
 * times from HourMinute. A record with no usable code adds nothing.
 */
#include "apps/report_generators/to_dunesca/dunesca_report.h"

#include "apps/report_generators/report_names/report_names.h"
#include "core/base/event_pump.h"
#include "core/text/adds_var.h"

namespace dunesca {
namespace {

// Keeps the last two digits, so 7 gives "07" and 123 gives "23".
std::string Two(int v) {
  return std::string(1, static_cast<char>('0' + v / 10 % 10)) + static_cast<char>('0' + v % 10);
}

}  // namespace

// The cut to six comes before the trimming, so leading blanks use up places: "  12345" ends as
// 1234 before the padding.
std::string ReportCode(std::string_view codAutorizacion) {
  std::string code = AddsVar::Var_Translate(std::string(codAutorizacion), "-", "");
  code = AddsVar::Var_Translate(code, "_", "");
  code = code.substr(0, 6);
  size_t b = code.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  code = code.substr(b, code.find_last_not_of(' ') - b + 1);
  // The insurer's field is six digits: a code that is anything else (a
  // sign, a decimal separator, a letter) is no number there.
  for (char c : code) {
    if (c < '0' || c > '9') return {};
  }
  return AddsVar::Var_StringNormalizeLen(code, 6, "0", true);
}

std::string HourMinute(DateTime time) {
  DateTime::Parts p = time.Split();  // no valid date: midnight
  return Two(p.hour) + Two(p.minute);
}

std::string ReportLine(const ServiceRecord& service) {
  std::string code = ReportCode(service.CodAutorizacion);
  if (code.empty()) return {};
  return code + HourMinute(service.HoraInicio) + HourMinute(service.HoraPasadoMovil) +
         HourMinute(service.HoraLlegada) + HourMinute(service.HoraFinal) + "\r\n";
}

std::string ReportText(const std::vector<ServiceRecord>& services) {
  std::string text;
  for (const ServiceRecord& s : services) {
    text += ReportLine(s);
    // Window events run between services, so a long list does not freeze the window.
    pump::ProcessEvents();
  }
  return text;
}

std::string ReportFileName(std::string_view headerLine) {
  return reportnames::ReportFileName(headerLine, ".txt");
}

}  // namespace dunesca
