#pragma once
// The history search of Pellamar: the days of a date range, for each the
// lines of its day file and the service files of its day folder, each
// service tested against the search filters and kept as its list line and
// its service line.
//
// History layout: the history folder, "yyyy-mm\", then per day the day
// file "dd.dbs" (a record file whose records carry a service line in their
// second field) and the day folder "dd\" with one service file a service.
#include <optional>
#include <string>
#include <vector>

#include "suite_data/service_file.h"
#include "suite_data/service_record.h"

namespace pellamar {

struct CivilDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The option buttons "Con Precio", "Sin Precio" and "Todos".
enum class PriceFilter { Priced = 0, Unpriced = 1, All = 2 };

struct SearchFilters {
  CivilDate first, last;
  // A missing or empty filter lets every service pass.  `mobile` is the
  // pattern as the search button builds it: "*" and the typed text.
  std::optional<std::string> company, plate, mobile;
  PriceFilter price = PriceFilter::All;
};

// A file the search could not read or that is no service file; it was
// passed over.
struct SearchProblem {
  std::string file;
  std::string description;
};

struct SearchResult {
  std::vector<std::string> display;  // ServiceDisplayLine of each found service
  std::vector<std::string> lines;    // its ServiceLine, same order
  // Its service file as the search found it, same order: every read and
  // save of the line goes to that file; a day-file service's names none.
  std::vector<ModOstrevo::FoundServiceFile> files;
  std::vector<SearchProblem> problems;
};

// The days as the search walks them: years, then months, then days 1 to 31
// of every month (a day a month lacks is tried and finds nothing).
std::vector<CivilDate> SearchDays(CivilDate first, CivilDate last);

// "yyyy-mm\" under the history folder (which ends in "\").
std::string MonthFolder(const std::string& historyFolder, int year, int month);

// Whether a service passes the filters.  `fromDayFile` selects the
// company rule (a day-file service's whole name must fit the pattern, a
// service file's name need only begin with it); `priced` is whether the
// service carries a total price.
bool ServicePasses(const ServiceRecord& r, const SearchFilters& f, bool fromDayFile, bool priced);

// Walks the history.  A history folder that does not exist is noted in
// `problems` and nothing is walked.  A missing day file or day folder adds
// nothing; a file that cannot be read, a day file with records that carry
// no service line, or a file of a day folder that is no service file, is
// noted in `problems` and the walk goes on.  Under "Sin Precio" no day file
// is read (a day-file service cannot be priced: it counts as priced).
// Reading a service file may give it its definite number (stored into the
// file).
SearchResult ScanHistory(const std::string& historyFolder, const SearchFilters& filters);

}  // namespace pellamar
