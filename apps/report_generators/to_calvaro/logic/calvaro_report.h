#pragma once
// The one-sheet spreadsheet that ToCalvaro writes for the assistance firm:
//   row 1      the firm's name
//   row 2      "Desde el DD/MM/YYYY hasta el DD/MM/YYYY", the period
//   row 3      twelve column captions
//   rows 4..   one row per service, in the summary list's order
//   then       an empty row, and SubTotal, IVA (21 %) and TOTAL in columns 5-6
// Rows 1 to 3 are in font 2; amounts are number cells in the "#,##0.00"
// format.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/report_generators/excel_file/cell_value.h"
#include "core/datetime/adds_datetime.h"
#include "suite_data/read_file_lines.h"
#include "suite_data/service_record.h"

namespace calvaro {

// The firm's authorisation code in its three parts.  A code without the
// firm's form (two letters, the case number, the step) is all Dossier.
struct CodeParts {
  std::string Producto;
  std::string Dossier;
  std::string Paso;
  bool operator==(const CodeParts&) const = default;
};
CodeParts SplitAuthorizationCode(std::string_view code);

// One WriteValue call.
struct Cell {
  int32_t row = 0;
  int32_t col = 0;
  int32_t valueType = 2;  // 0 integer, 1 number, 2 text
  int32_t font = 0;       // CellFontUsed
  int32_t alignment = 0;  // 1 left, 3 right
  int32_t format = 0;     // CellFormat
  CellValue value;
};

// The sheet built row by row, each cell handed to `sink` in writing order:
// the heading rows when made, a service's row at each Add, the totals at
// Finish.  Column 1 of a service row holds the service's start date
// ("DD/MM/YYYY"), none when it has no start time.
class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void Put(const Cell& cell) = 0;
  // A text cell (type 2, format 0): Put of it, unless the sink writes the
  // text from where it stands.
  virtual void PutText(std::string_view text, int32_t row, int32_t col, int32_t font, int32_t alignment) {
    Put(Cell{row, col, 2, font, alignment, 0, CellValue(text)});
  }
};

// What a service's row shows: its start, its number and total as the
// record holds them, and the other fields' texts as they stand.
struct SheetRow {
  DateTime start;
  std::string_view number, total;
  std::string_view code, initialType, finalType, plate, holder, model, color;
};

// Whether the sheet's TOTAL (SubTotal plus IVA) can be written: an amount
// holds from -922337203685477.5808 to 922337203685477.5807, so a SubTotal
// beyond about ±762262151806180 gives a TOTAL outside it.
enum class TotalRange { kWritable, kAbove, kBelow };

class SheetCells {
 public:
  SheetCells(std::string_view headerLine, CellSink& sink);
  void Add(const ServiceRecord& service);
  void Add(const SheetRow& row);
  // The three total rows when the TOTAL can be written; none when it is
  // above or below what an amount holds.
  TotalRange Finish();

 private:
  void Text(int32_t row, int32_t col, int32_t font, int32_t alignment, std::string_view value);
  void Amount(int32_t row, int32_t col, Currency value);

  CellSink& sink_;
  const std::string dateSeparator_ = AddsDateTime::Win_LocaleDateSeparator();  // the user's, read once
  int32_t row_ = 4;
  double sum_ = 0;
  std::string plate_;  // the row's plate, its blanks taken out
  std::string total_;  // the row's total, in the user's decimal form
  const char decimal_ = AddsDateTime::LocaleDecimalChar();
};

// The sheet's cells in writing order, all at once (without the total rows
// when the TOTAL is beyond what an amount holds).
std::vector<Cell> ReportCells(std::string_view headerLine, const std::vector<ServiceRecord>& services);

// "C_S-E.xls" from the summary list's header line; empty when its first
// three fields are not 14-digit stamps.
std::string ReportFileName(std::string_view headerLine);

// Writes the cells to a new file (a suite path), letting the windows
// process their events as it goes (pump::Pacer).  0 when the whole sheet
// reached the disk, else the writer's first error code: then the file is
// not complete and must not be offered as the report.
int WriteReport(std::string_view path, const std::vector<Cell>& cells);

// What became of a report written from a summary list.  Unless it was
// written whole, no file is left, under the report's name or a temporary
// one.
enum class ListReport {
  kWritten,          // the whole sheet is on disk
  kNotWritten,       // the file could not be made or written whole
  kTotalAboveRange,  // the TOTAL is above the largest amount a cell holds
  kTotalBelowRange,  // the TOTAL is below the smallest one
};
// The report of a summary list's lines (item 0 the header line): each
// line is read into its service and its row written as it comes, so the
// list's services and cells are never all held at once.
ListReport WriteListReport(std::string_view path, const ModOstrevo::TextLines& listLines);

// "DD/MM/YYYY" with the user's date separator.
std::string FormatDay(DateTime date);

}  // namespace calvaro
