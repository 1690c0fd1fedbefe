#pragma once
// The text file that ToDunesca writes for the insurer: one line of 22
// characters and CR LF per service with a numeric authorisation code, in
// the summary list's order; no header, no trailer.
//
//   columns  1-6   authorisation code, six digits
//            7-10  start time "HHMM"
//           11-14  last assignment of a mobile "HHMM"
//           15-18  arrival "HHMM"
//           19-22  end "HHMM"
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime/adds_datetime.h"
#include "suite_data/read_file_lines.h"
#include "suite_data/service_record.h"

namespace dunesca {

// The code as the file holds it: "-" and "_" removed, cut to its first six
// characters, blanks trimmed, then filled with "0" on the left to six.
// Empty when what is left is not all digits: such a service gets no line.
std::string ReportCode(std::string_view codAutorizacion);

// Hour and minute, two digits each; no time (or no valid date) is "0000".
std::string HourMinute(DateTime time);

// The service's line with its CR LF, or empty when its code does not qualify.
std::string ReportLine(const ServiceRecord& service);

// The whole file: every qualifying service's line, in order.  Lets the
// windows process their events as it goes (pump::Pacer).
std::string ReportText(const std::vector<ServiceRecord>& services);
// The same for a summary list's lines (item 0, the header, is no service),
// each line read as it comes.
std::string ListReportText(const ModOstrevo::TextLines& listLines);
// That text written as the report file (a suite path), a piece at a time,
// in place of the file of that name only once it is complete.  False when
// it could not be written whole.
bool WriteListReport(const std::string& path, const ModOstrevo::TextLines& listLines);

// "C_S-E.txt" from the summary list's header line; empty when its first
// three fields are not 14-digit stamps.
std::string ReportFileName(std::string_view headerLine);

}  // namespace dunesca
