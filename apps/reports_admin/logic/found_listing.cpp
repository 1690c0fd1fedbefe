/*
 * Turns service lines into a fixed-width listing, an RTF document or a tab-separated text, and
 * copies program files to a diskette. ComposeListing parses the lines into rows and totals and
 * returns formatted pieces; ListingPlainText and ListingRtf both work from those pieces, so
 * wording and order are settled in one place. ExportText builds its own heading and passes the
 * service lines on unparsed. Titles, rows and totals share one column table and line up only while
 * they index it alike. Accented literals are converted from UTF-8 to Windows-1252 before use, and
 * no state is kept between calls.
 */
#include "apps/reports_admin/logic/found_listing.h"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <ctime>

#include "apps/reports_admin/logic/price_assignment.h"
#include "core/adds_core.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"
#include "suite_data/service_view.h"
#include "suite_data/suite_config.h"

namespace pellamar {

namespace {

struct Column {
  const char* title;  // UTF-8
  // Counted in Windows-1252 characters, one byte each: "Código Autoriz." is 16 bytes in UTF-8 but
  // 15 once converted, which leaves one blank in its column of 16.
  int width;
};
// The position is the column's identity: the cells of ListingRow follow this order, and
// ListingTotals picks 4, 5 and 6 by number. Moving a column means changing all three. The widths
// add up to 176.
constexpr Column kColumns[12] = {
    {"Inicio", 15},  {"Arribo", 6},     {"Vehiculo", 15},  {"Patente", 10},
    {"Peaje", 8},    {"KmAdc.", 8},     {"Precio", 8},     {"Código Autoriz.", 16},
    {"Titular", 25}, {"Ubicacion", 30}, {"Localidad", 20}, {"Destino", 15}};

std::string Cell(const std::string& text, int column) {
  return AddsCore::Var_StringNormalizedWithSpaces(text, kColumns[column].width);
}

Currency Amount(const std::string& text) { return AmountOf(text).value_or(Currency()); }

}  // namespace

std::string ListingTitles() {
  std::string out;
  for (int i = 0; i < 12; ++i) out += Cell(win1252::FromUtf8(kColumns[i].title), i);
  return out;
}

std::string ListingRow(const std::string& serviceLine) {
  // Parsing works on a local copy, so the caller's line stays as it was for the totals and the
  // export.
  std::string line = serviceLine;
  ServiceRecord r = ModOstrevo::LineToService(line);
  // An invalid start is never split; the default parts stand in for it.
  DateTime::Parts p = r.HoraInicio.IsValid() ? r.HoraInicio.Split() : DateTime::Parts{};
  // Two digits each for day, month and year, two dashes and a blank take 9 of the column's 15
  // characters, leaving 6 for the time. The dash is fixed here, unlike the locale separator of
  // ListingDay.
  const std::string start = tools::LastTwoDigits(p.day) + "-" + tools::LastTwoDigits(p.month) + "-" +
                            tools::LastTwoDigits(p.year) + " " + ModOstrevo::HourMinute(r.HoraInicio);
  // Amounts are shown as the service holds them, without parsing, so an empty price leaves a bare
  // "$".
  const std::string cells[12] = {start,
                                 ModOstrevo::HourMinute(r.HoraLlegada),
                                 r.Vehiculo,
                                 r.Patente,
                                 "$" + r.FinalPrecioPeajes,
                                 r.FinalKmsAdicionales,
                                 "$" + r.FinalPrecioTotal,
                                 r.CodAutorizacion,
                                 r.Titular,
                                 r.Ubicacion,
                                 r.Localidad,
                                 r.Destino};
  std::string out;
  for (int i = 0; i < 12; ++i) out += Cell(cells[i], i);
  return out;
}

std::string ListingTotals(const std::vector<std::string>& serviceLines) {
  Currency tolls, kms, total;
  for (const std::string& l : serviceLines) {
    std::string line = l;
    ServiceRecord r = ModOstrevo::LineToService(line);
    tolls += Amount(r.FinalPrecioPeajes);
    // Multiplied service by service, since each has its own price: 10 km at 5 and 20 km at 3 give
    // 50 + 60 = 110. The rows show kilometres in this column, the totals row shows money.
    kms += Amount(r.FinalKmsAdicionales) * Amount(r.FinalPrecioKmAdicional);
    total += Amount(r.FinalPrecioTotal);
  }
  std::string out;
  // Columns without a total are still written as blanks, so that the sums stand under their
  // titles: the tolls begin after 15 + 6 + 15 + 10 = 46 characters.
  for (int i = 0; i < 12; ++i) {
    std::string text;
    if (i == 4) text = "$" + AddsCore::Var_CurrencyToString(tolls);
    if (i == 5) text = "$" + AddsCore::Var_CurrencyToString(kms);
    if (i == 6) text = "$" + AddsCore::Var_CurrencyToString(total);
    out += Cell(text, i);
  }
  return out;
}

std::string LongDateText(DateTime d) {
  DateTime::Parts p = d.IsValid() ? d.Split() : DateTime::Parts{};
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0: 15 December 2026 is stored as 126, 11, 15.
  tm.tm_year = p.year - 1900;
  tm.tm_mon = p.month - 1;
  tm.tm_mday = p.day;
  // At noon, an hour's shift for daylight saving made by mktime cannot move the date to a
  // neighbouring day.
  tm.tm_hour = 12;
  std::mktime(&tm);  // fills the weekday
  // A null locale only asks for the current one and changes nothing. A name such as "es_AR.UTF-8"
  // selects the Spanish order; every other name gets the English one.
  const char* lang = std::setlocale(LC_TIME, nullptr);
  bool spanish = lang && std::string_view(lang).rfind("es", 0) == 0;
  char buf[128];
  std::strftime(buf, sizeof buf, spanish ? "%A, %d de %B de %Y" : "%A, %B %d, %Y", &tm);
  // The C library's locale texts are UTF-8 under our locales.
  return win1252::FromUtf8(buf);
}

std::string ListingDay(DateTime d) {
  DateTime::Parts p = d.IsValid() ? d.Split() : DateTime::Parts{};
  const std::string sep = AddsCore::Win_LocaleDateSeparator();
  char year[8];
  std::snprintf(year, sizeof year, "%04d", p.year);
  return tools::LastTwoDigits(p.day) + sep + tools::LastTwoDigits(p.month) + sep + year;
}

std::string ListingClosingLine() { return "Ostrevo - 2026 - Ostrevo Sistemas"; }

std::vector<ListingPiece> ComposeListing(const ListingCriteria& c,
                                         const std::vector<std::string>& serviceLines, DateTime today) {
  std::vector<ListingPiece> out;
  if (serviceLines.empty()) return out;
  // Ends each text with CR LF, so one piece is one paragraph. The alignment comes second here but
  // after the three style flags in ListingPiece, so the order inside the braces must follow the
  // struct.
  auto add = [&](std::string text, int align, bool bold = false, bool italic = false, bool underline = false,
                 bool bullet = false, int size = 8, const char* font = "MS Sans Serif") {
    out.push_back({text + "\r\n", bold, italic, underline, align, bullet, size, font});
  };
  const char* fixed = "OCR A Extended";
  add(LongDateText(today), 1, false, true, false, false, 8, "Terminal");
  add("", 2);
  add("Listado de Servicios Realizados", 2, true, false, true, false, 10);
  add("desde el dia " + ListingDay(c.first) + " al " + ListingDay(c.last), 2, false, false, false, true);
  if (!c.company.empty() || !c.plate.empty())
    add(win1252::FromUtf8("Criterios de búsqueda:"), 2, false, false, true);
  if (!c.company.empty()) add("Empresa similar a '" + c.company + "'", 2, false, false, false, true);
  if (!c.plate.empty()) add("Patente similar a '" + c.plate + "'", 2, false, false, false, true);
  if (!c.mobile.empty()) add(win1252::FromUtf8("Móvil : '") + c.mobile + "'", 2, false, false, false, true);
  add("Cantidad de Servicios: " + std::to_string(serviceLines.size()), 2);
  add("", 2);
  // Titles, rows and totals need the fixed-width font: their columns are made of blanks alone.
  add(ListingTitles(), 0, true, false, true, false, 8, fixed);
  for (const std::string& l : serviceLines) add(ListingRow(l), 0, true, false, false, false, 8, fixed);
  // Underlined blanks draw the rule between the last row and the totals.
  add(std::string(170, ' '), 0, true, false, true, false, 8, fixed);
  add(ListingTotals(serviceLines), 0, true, false, false, false, 8, fixed);
  add("", 2);
  add(ListingClosingLine(), 2, false, true, true, false, 8, "Times New Roman");
  return out;
}

std::string ListingPlainText(const std::vector<ListingPiece>& pieces) {
  std::string out;
  for (const ListingPiece& p : pieces) out += p.text;
  return out;
}

namespace {

std::string RtfEscaped(std::string_view text) {
  std::string out;
  // The byte is taken unsigned so that the upper half compares as 0x80 and above and prints as two
  // hex digits: 0xE1 becomes \'e1, where a signed char could widen to ffffffe1.
  for (unsigned char c : text) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\par\n";
    } else if (c == '\r') {
      // the paragraph ends at the LF
    } else if (c == '\t') {
      // The blank ends the control word and is not shown; without it, letters that follow would be
      // read as part of the word.
      out += "\\tab ";
    } else if (c >= 0x80 || c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\'%02x", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string ListingRtf(const std::vector<ListingPiece>& pieces) {
  std::vector<std::string> fonts;
  // Gives a font its number at first use and the same number afterwards. For a composed listing
  // that makes Terminal 0, MS Sans Serif 1, OCR A Extended 2 and Times New Roman 3.
  auto fontIndex = [&](const std::string& f) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == f) return i;
    fonts.push_back(f);
    return fonts.size() - 1;
  };
  // The body is built before the header because the font table, which must come first in the
  // document, is known only after every piece has been seen.
  std::string body;
  for (const ListingPiece& p : pieces) {
    size_t f = fontIndex(p.font);
    // \pard here and \plain below reset paragraph and character formatting, so a piece's
    // alignment, indent or bold does not run on into the next.
    body += "\\pard";
    body += p.alignment == 1 ? "\\qr" : p.alignment == 2 ? "\\qc" : "\\ql";
    if (p.bullet) body += "\\fi-360\\li360{\\pntext\\'b7\\tab}";
    // RTF font sizes are in half points: size 8 is written \fs16.
    body += "\\plain\\f" + std::to_string(f) + "\\fs" + std::to_string(p.size * 2);
    if (p.bold) body += "\\b";
    if (p.italic) body += "\\i";
    if (p.underline) body += "\\ul";
    body += " " + RtfEscaped(p.text);
    // A text ending in LF already brought its own \par. This bare line feed only breaks the RTF
    // source and starts no paragraph.
    if (p.text.empty() || p.text.back() != '\n') body += "\n";
  }
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
  for (size_t i = 0; i < fonts.size(); ++i)
    out += "{\\f" + std::to_string(i) + "\\fnil " + RtfEscaped(fonts[i]) + ";}";
  // \deff0 names font 0, so the table needs that entry even when there are no pieces.
  if (fonts.empty()) out += "{\\f0\\fnil MS Sans Serif;}";
  out += "}\n" + body + "}\n";
  return out;
}

std::string ExportText(const ListingCriteria& c, const std::vector<std::string>& serviceLines,
                       DateTime today) {
  if (serviceLines.empty()) return "";
  const std::string nl = "\r\n";
  std::string out = LongDateText(today) + nl;
  out += "desde el dia " + ListingDay(c.first) + " al " + ListingDay(c.last) + nl;
  if (!c.company.empty() || !c.plate.empty()) out += win1252::FromUtf8("Criterios de búsqueda:") + nl;
  if (!c.company.empty()) out += "Empresa similar a '" + c.company + "'" + nl;
  if (!c.plate.empty()) out += "Patente similar a '" + c.plate + "'" + nl;
  if (!c.mobile.empty()) out += win1252::FromUtf8("Móvil : '") + c.mobile + "'" + nl;
  out += "Cantidad de Servicios: " + std::to_string(serviceLines.size()) + nl;
  const std::vector<const ModOstrevo::ServiceField*>& fields = ModOstrevo::LineFields();
  // A tab follows each name, the last included.
  for (int i = 0; i < ModOstrevo::kLineFieldsBeforeUsers; ++i) out += std::string(fields[i]->name) + "\t";
  out += nl;
  for (const std::string& l : serviceLines) out += l + nl;
  out += nl + ListingClosingLine() + nl;
  return out;
}

std::vector<std::string> CopyToDiskette(const std::string& programFolder, const std::string& diskette) {
  std::vector<std::string> copied;
  // Both folders are resolved once and each file is taken by its name on
  // disk, which the listed suite text may not spell.  A diskette drive that
  // is not mapped is no folder to delete or write in: nothing is done.
  const std::string diskNative = ospath::Native(ModOstrevo::WithFinalBackslash(diskette));
  if (diskNative.empty()) return copied;
  // The deletion runs before the program folder is looked at, so the old files go even if nothing
  // is copied afterwards.
  for (const ospath::Entry& e : ospath::ListFolder(diskNative)) {
    if (e.isDir || !ospath::MaskMatch("*.h0?", e.name)) continue;
    if (const std::string old = ospath::JoinNative(diskNative, e.native); !old.empty()) ::unlink(old.c_str());
    pump::ProcessEvents();
  }
  const std::string sourceNative = ospath::Native(ModOstrevo::WithFinalBackslash(programFolder));
  const auto entries = ospath::ListFolder(sourceNative);
  for (const char* mask : {"*.h05", "*.h04", "*.h03", "*.h02", "*.h01"}) {
    for (const ospath::Entry& e : entries) {
      if (e.isDir || !ospath::MaskMatch(mask, e.name)) continue;
      std::string content;
      const std::string to = ospath::JoinNative(diskNative, e.native + ".exe");
      // A name is reported only after its read and write have both succeeded; an empty target path
      // skips both.
      if (!to.empty() &&
          osfile::ReadNative(ospath::JoinNative(sourceNative, e.native), content) == osfile::ReadStatus::Ok &&
          osfile::WriteAtomicNative(to, content))
        copied.push_back(e.name + ".exe");
      // Reached after a failed copy too: with a.h05 listed before b.h05, only a.h05 is tried. At
      // most five files are copied, one for each mask.
      break;
    }
  }
  return copied;
}

}  // namespace pellamar
