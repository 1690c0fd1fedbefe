#pragma once
// The listing of the found services: its formatted pieces (title, search
// criteria, one fixed-width row per service, totals), their plain text, a
// small rich-text (RTF) writer for them, the TAB-separated export, and the
// copy of the program's files to the diskette.
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime/adds_datetime.h"

namespace pellamar {

// One appended piece of the listing and its formatting.
struct ListingPiece {
  std::string text;
  bool bold = false, italic = false, underline = false;
  int alignment = 0;  // 0 left, 1 right, 2 centred
  bool bullet = false;
  int size = 8;
  std::string font = "MS Sans Serif";
};

struct ListingCriteria {
  DateTime first, last;  // the searched days
  std::string company, plate, mobile;
};

// The twelve column titles, and a service's row, 176 characters each.
std::string ListingTitles();
std::string ListingRow(const std::string& serviceLine);
// The totals row of the lines: tolls, kilometres x price a kilometre, and
// the totals (an amount that is no number counts 0).
std::string ListingTotals(const std::vector<std::string>& serviceLines);

// Today's date in the user's long form ("martes, 15 de diciembre de 2026"
// under a Spanish locale).
std::string LongDateText(DateTime d);
// "dd/mm/yyyy" with the user's date separator.
std::string ListingDay(DateTime d);
// The closing line: the suite, a year, its maker.
std::string ListingClosingLine();

// The pieces of the listing, each text ended by CR LF; none when no service
// was found.
std::vector<ListingPiece> ComposeListing(const ListingCriteria& c,
                                         const std::vector<std::string>& serviceLines, DateTime today);
// The pieces' texts joined, as the printout carries them.
std::string ListingPlainText(const std::vector<ListingPiece>& pieces);

// A rich-text document of the pieces (Windows-1252 text, "\'xx" escapes
// for the upper half, one paragraph per line end).
std::string ListingRtf(const std::vector<ListingPiece>& pieces);

// The export text: date, period, criteria, count, the 35 field names, each
// service line as held, an empty line and the closing line; CR LF endings.
// Empty when no service was found.
std::string ExportText(const ListingCriteria& c, const std::vector<std::string>& serviceLines,
                       DateTime today);

// Deletes every "*.h0?" file of the diskette (drive A:), then copies the
// first file of the program folder matching each of "*.h05" ... "*.h01" to
// the diskette as its name + ".exe".  Failures are passed over; the names
// copied are returned.
std::vector<std::string> CopyToDiskette(const std::string& programFolder,
                                        const std::string& diskette = "A:\\");

}  // namespace pellamar
