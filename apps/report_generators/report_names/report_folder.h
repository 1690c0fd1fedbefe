#pragma once
// What the company report programs show of a summary list's header, and
// the clearing of their working folder at start.
#include <string>
#include <string_view>

#include "core/datetime/adds_datetime.h"

namespace reportnames {

// "DD/MM/YYYY" and "DD/MM/YYYY HH:mm" with the user's date and time
// separators.
std::string DayText(DateTime date);
// The same with that separator, for a writer of many days.
std::string DayText(DateTime date, std::string_view separator);
std::string DayTimeText(DateTime date);

// The header's texts for the window's labels: the creation time and the
// period as dates (a stamp that gives no date shows the converter's
// fall-back date; one the converter refuses shows as written), and the
// rest of the line after its sixth field, the count of services.
struct HeaderTexts {
  std::string created;  // "DD/MM/YYYY HH:mm"
  std::string periodStart;
  std::string periodEnd;  // "DD/MM/YYYY"
  std::string count;
};
HeaderTexts ReadHeaderTexts(std::string_view headerLine);

// Deletes from the folder (a suite path) the report files of that
// extension named as the suite names them (IsReportFileName), and no other
// file; one that cannot be deleted stays.  Answers how many went.
int DeleteReportFiles(std::string_view folder, std::string_view extension);

}  // namespace reportnames
