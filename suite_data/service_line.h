#pragma once
// The one-line form of a service: 39 TAB-separated fields, each followed by
// a TAB, in which a service crosses programs (summary lists, day history
// files, one-line service files); and the summary list that hands found
// services to a report program.
#include <bitset>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime/adds_datetime.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_record.h"

namespace ModOstrevo {

// Record to line.  Writes back into the record: the nine amounts it
// normalises, the normalised number, "/&&/" for the line breaks of
// Historico and Observaciones, and the notes parsed again from the notes
// text when they differ (the text wins).  A TAB inside a field becomes a
// blank (the notes lose theirs) and a line break "/&&/", so every field
// stays in its place.
std::string ServiceToLine(ServiceRecord& r);

// The line ServiceToLine gives for the record, the record left as it is:
// for a caller that keeps only the line.
std::string ServiceLineOf(const ServiceRecord& r);

// Line to record.  The line is consumed: what was not read stays in it
// (normally nothing).  `barsFromAmpersands`: the administration program
// turns the "&&" of the destination back into "|"; the report programs keep
// it as it stands.  `knowsLeido` as ParseNotes takes it.  Lines of the
// older 29- and 33-field layout are read too.
ServiceRecord LineToService(std::string& line, bool barsFromAmpersands = true, bool knowsLeido = true);

// The fields a reader of the lines uses.  Observaciones stands for the
// notes and their driver, Localidad for the two zones packed with it.
using ServiceFieldSet = std::bitset<kServiceFieldCount>;
ServiceFieldSet FieldSet(std::initializer_list<ServiceFieldId> ids);
ServiceFieldSet FieldSet(std::span<const ServiceFieldId> ids);

// LineToService for a reader of few fields of many lines, as the report
// programs are of a long list: the line stays as it is, and the record is
// one that the reader keeps from one line to the next.  The fields of
// `only` are set as the whole reading sets them (Numero's placeholder takes
// its day from HoraInicio, which is read with it; an older line's amounts
// are read with its layout); the others keep what they held.  An empty
// line gives a new record.
void ReadServiceLine(std::string_view line, bool barsFromAmpersands, bool knowsLeido,
                     const ServiceFieldSet& only, ServiceRecord& into);

// The texts of fields `ids` of the line, into `texts` (as many), where
// ReadServiceLine finds them; a users' name the line does not hold is
// empty.  For the fields that it reads as they stand: texts that it keeps
// as they are (not the radius, which an older line sets with its amounts),
// and times, which LineTime reads.  They point into the line.
void ReadServiceTexts(std::string_view line, std::span<const ServiceFieldId> ids,
                      std::span<std::string_view> texts);
// Whether ReadServiceTexts gives the field: a text of the line that
// ReadServiceLine keeps as it stands.
bool ReadsAsItStands(const ServiceField& f);
// A time field's text as the readings of a line read it: a date text of
// the user's locale or a stamp; anything else is no time (0).
DateTime LineTime(std::string_view text);

// ReadServiceLine of `only` and, from the same finding of the fields,
// ReadServiceTexts of `textIds`, for a reader of a list that shows some
// fields as they stand and reads the others: the finding of the fields is
// worked out once, for every line.
class LineReading {
 public:
  LineReading(const ServiceFieldSet& only, std::span<const ServiceFieldId> textIds);
  ~LineReading();
  LineReading(const LineReading&) = delete;
  LineReading& operator=(const LineReading&) = delete;

  // One line into `into` and `texts` (as many as the text fields).  An
  // amount's or a quantity's text is the line's as it stands, the reading
  // not applied.  True for a line of the older layout: its amounts are not
  // where the current layout has them, and are read into the record (all
  // of them, whatever `only`); their texts mean nothing then.
  bool Read(std::string_view line, bool barsFromAmpersands, bool knowsLeido, ServiceRecord& into,
            std::span<std::string_view> texts) const;

 private:
  struct Plans;
  std::unique_ptr<const Plans> plans_;
};

// Whether a text has the layout of a service line: the fields of the
// current layout or of the older one (six amounts in place of twelve), with
// or without the four users' names at the end, each followed by its TAB.
bool HasServiceLineLayout(std::string_view line);

// The number's form check: an 11-digit number is kept; anything else becomes
// the placeholder, the day of `time` ("yyyymmdd", today when `time` is no
// valid date) followed by "998".
std::string NormalizeServiceNumber(std::string_view number, DateTime time);
// The same of a line's texts: `startText` is its HoraInicio, read (as
// LineTime reads it) only for a placeholder.
std::string NormalizeServiceNumber(std::string_view number, std::string_view startText);

// An amount text read with either decimal separator and written back in the
// user's form ("12.50" is "12,5" on a PC with a decimal comma; not an
// amount: "0").
std::string NormalizeAmount(std::string_view text);
// NormalizeAmount's text for a reader that keeps none: `text` itself when
// it is an amount's text already, "0" for zeros, else one made in `room`.
std::string_view AmountTextOf(std::string_view text, std::string& room);
// The amount a reader of that amount text gets (AddsDateTime::ReadAmount of
// it), read at once from a text of zeros or of an amount's text already.
std::optional<Currency> LineAmount(std::string_view text);
// That reading at once alone: for a text of zeros or of an amount's text
// in the user's form (with "." or "," as its separator), its amount, and
// its amount text in `amountText` ("0", or the text); nothing for another.
std::optional<Currency> PlainLineAmount(std::string_view text, std::string_view& amountText);

struct SummaryList {
  DateTime generated;    // when the list was written
  DateTime periodStart;  // first and last day of the searched period
  DateTime periodEnd;
  std::string company;  // the search filters, as entered
  std::string plate;
  std::string mobile;
  std::string count;  // the count of lines, as written
  std::vector<std::string> lines;
};

// The whole text of a summary list: the header line (seven TAB-separated
// fields), then each service line, every line ended by CR LF.
std::string SummaryListText(DateTime generated, DateTime periodStart, DateTime periodEnd,
                            std::string_view company, std::string_view plate, std::string_view mobile,
                            const std::vector<std::string>& lines);
// Writes it through a temporary file and a rename, at a native path taken
// exactly as it is spelt (the list file Pellamar reserved at its start).
// False when not written.
bool WriteSummaryList(const std::string& nativePath, DateTime periodStart, DateTime periodEnd,
                      std::string_view company, std::string_view plate, std::string_view mobile,
                      const std::vector<std::string>& lines);

// Reads a summary list's text: the first line is the header, each further
// non-empty line a service line.
SummaryList ParseSummaryList(std::string_view text);

}  // namespace ModOstrevo
