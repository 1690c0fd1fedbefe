#pragma once
// The spreadsheet report of a summary list: a period row, a header row of
// the fields a profile selects, one row per service, the columns of the
// notes' additional items and, when the profile asks for it, a totals row
// with 21 % VAT.  Plain C++: the cells go to a sink (the BIFF2 writer, or a
// list in the tests).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/report_generators/excel_file/cell_value.h"
#include "apps/report_generators/excel_file/excel_file.h"
#include "core/datetime/adds_datetime.h"

namespace mirlento {

// A cell's alignment, unless it says otherwise.
constexpr int32_t kCellAlignment = 3;

// One cell with the arguments of ExcelFile::WriteValue.
struct ReportCell {
  int32_t ValueType = 2;  // 0 integer, 1 number, 2 text
  int32_t CellFontUsed = 0;
  int32_t Alignment = kCellAlignment;
  int32_t HiddenLocked = 0;
  int32_t lrow = 0;
  int32_t lcol = 0;
  CellValue Value;
  int32_t CellFormat = 0;
};

// Receives the sheet's cells in writing order.
class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void Put(const ReportCell& cell) = 0;
  // A text cell (type 2, alignment 3, format 0): Put of it, unless the
  // sink writes the text from where it stands.
  virtual void PutText(int32_t row, int32_t col, int32_t font, std::string_view text);
  // A number cell (type 1, font 0, alignment 3): Put of it, unless the
  // sink writes the number itself.
  virtual void PutNumber(int32_t row, int32_t col, double value, int32_t format);
};

// The report file's sink: each cell written through the BIFF2 writer.  A
// cell the writer refuses (a value out of its range or not of its kind) is
// missing from the sheet; the rest goes on.
class FileCellSink final : public CellSink {
 public:
  explicit FileCellSink(ExcelFile& file) : xls_(file) {}
  void Put(const ReportCell& c) override {
    xls_.WriteValue(c.ValueType, c.CellFontUsed, c.Alignment, c.HiddenLocked, c.lrow, c.lcol, c.Value,
                    c.CellFormat, false);
  }
  void PutText(int32_t row, int32_t col, int32_t font, std::string_view text) override {
    xls_.WriteText(font, kCellAlignment, 0, row, col, text);
  }
  void PutNumber(int32_t row, int32_t col, double value, int32_t format) override {
    xls_.WriteNumber(0, kCellAlignment, 0, row, col, value, format);
  }

 private:
  ExcelFile& xls_;
};

// "YYYY/MM/DD" or "YYYY/MM/DD HH:mm" with the user's date separator; an
// invalid date is shown as the zero date.
std::string ReportDate(DateTime d, bool withTime = false);
// "HH:mm" of the date's time of day.
std::string ReportTime(DateTime d);
// The delay from a to b as "HH:mm": whole minutes crossed (seconds dropped),
// 0 when negative or above 32,767, whole days falling away.
std::string ReportDelay(DateTime a, DateTime b);
// A header stamp or concept value read as a date; a text the stamp reader
// refuses gives the zero date.
DateTime StampToDate(const std::string& text);

// The eight running sums of a report, in ten-thousandths.
struct ReportTotals {
  Currency movida, demora, rescate, kmAdicional, kmCamino, peajes, total, iva;
};

// Writes the sheet of `ListaGeneral` (item 1 the header line, the others
// service lines) for the selected fields (ascending) into the sink.  Only
// the parts of a line that the selected fields (and the totals, when
// asked for) show are read.  The window's events run as the rows are
// written (pump::Pacer).  Returns false, after the period row only, when
// no field is selected.
bool BuildSheet(const std::vector<std::string>& ListaGeneral, const std::vector<int>& selected,
                CellSink& sink, ReportTotals* totals = nullptr);
// The same into the report file's sink, whose cells are written without a
// call through CellSink.
bool BuildSheet(const std::vector<std::string>& ListaGeneral, const std::vector<int>& selected,
                FileCellSink& sink, ReportTotals* totals = nullptr);

enum class ReportStatus {
  Written,       // the whole file is on disk
  BadHeader,     // the header's stamps are not three 14-digit stamps: no name
  OldFileInUse,  // the earlier report of that name could not be deleted
  NoFields,      // the profile selects no field (nothing kept)
  NotWritten,    // the file could not be created or written whole
};

struct ReportResult {
  ReportStatus status = ReportStatus::NotWritten;
  std::string name;  // file name without folder; set only when Written
  std::string path;  // working folder + name; set only when Written
};

// The report file of a summary list in the working folder (a suite path
// ending in "\" or "/"), written through `xls`.
ReportResult GenerateReportFile(ExcelFile& xls, const std::string& workFolder,
                                const std::vector<std::string>& ListaGeneral,
                                const std::vector<int>& selected);

}  // namespace mirlento
