#include "apps/report_generators/to_calvaro/logic/calvaro_report.h"

#include <cmath>

#include "apps/report_generators/excel_file/excel_file.h"
#include "apps/report_generators/report_names/report_folder.h"
#include "apps/report_generators/report_names/report_names.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/datetime/adds_datetime.h"
#include "core/text/adds_var.h"
#include "suite_data/service_line.h"

namespace calvaro {
namespace {

constexpr int32_t kLeft = 1;
constexpr int32_t kRight = 3;
constexpr int32_t kHeadingFont = 128;
constexpr int32_t kAmountFormat = 4;

struct Column {
  const char* caption;
  int32_t alignment;
};
constexpr Column kColumns[12] = {
    {"Fecha", kRight},         {"Producto", kRight}, {"Dossier", kRight},
    {"Paso", kRight},          {"Codigo", kRight},   {"Tipo Srv.Inicial", kLeft},
    {"Tipo Srv.Final", kLeft}, {"Patente", kRight},  {"Apellido y Nombre", kLeft},
    {"Marca", kLeft},          {"Color", kLeft},     {"Total final", kRight},
};

// Below the largest amount's whole part, so that the sum's text (15
// digits) never rounds up beyond it.
constexpr double kLargestSubTotal = 922337203685477.0;

// A number written in digits, blanks around it ignored, as the user writes
// numbers (sign and separators allowed); letters are no number.
bool ReadsAsNumber(std::string_view text) {
  // The usual cases read at once: a few plain digits with or without a
  // sign, and a text whose first character is a letter, which neither a
  // sign nor a digit nor a separator ever is.
  const std::string_view digits = !text.empty() && (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
  if (!digits.empty() && digits.size() <= 15 && tools::AllDigits(digits, true)) return true;
  if (!text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    return false;
  double d = 0;
  return cellvalue::ReadNumber(text, d);
}

// The plate without its blanks, into a buffer kept for every row.
std::string_view PlateText(std::string_view plate, std::string& buffer) {
  buffer.clear();
  for (char c : plate)
    if (c != ' ') buffer += c;
  return buffer;
}

// Amounts go through the text form the suite has always used: the value
// as the user writes numbers, read back as a currency.
Currency ToCurrency(std::string& text) {
  try {
    return AddsDateTime::Var_StringToCurrency(text);
  } catch (const AddsError&) {
    return Currency();
  }
}
Currency ToCurrency(double value) {
  std::string text = AddsDateTime::Var_DateToString(value);
  return ToCurrency(text);
}

// The period's day, or the stamp itself when it gives no date.
std::string PeriodDay(const std::string& stamp) {
  const std::optional<DateTime> d = AddsDateTime::ReadStamp(stamp);
  if (d && d->IsValid()) return FormatDay(*d);
  return stamp;
}

}  // namespace

std::string FormatDay(DateTime date) { return reportnames::DayText(date); }

CodeParts SplitAuthorizationCode(std::string_view code) {
  CodeParts parts;
  bool firmForm = code.size() >= 7 && ReadsAsNumber(code.substr(code.size() - 2)) &&
                  !ReadsAsNumber(code.substr(0, 2)) && ReadsAsNumber(code.substr(3, 2));
  if (!firmForm) {
    parts.Dossier = code;
    return parts;
  }
  parts.Producto = code.substr(0, 2);
  std::string_view rest = code.substr(2);
  if (code[2] == ' ' || code[2] == '/' || code[2] == '\\' || code[2] == '-') rest = code.substr(3);
  // The case number ends at the first blank, else at the first "/", "\"
  // or "-"; what follows is the step.
  auto cutAt = [&rest, &parts](char separator) {
    size_t at = rest.find(separator);
    if (at == std::string_view::npos) {
      parts.Dossier.clear();
      return;
    }
    parts.Dossier = rest.substr(0, at);
    rest = rest.substr(at + 1);
  };
  cutAt(' ');
  for (char separator : {'/', '\\', '-'}) {
    if (!tools::TrimBlanksView(parts.Dossier).empty()) break;
    cutAt(separator);
  }
  if (!tools::TrimBlanksView(parts.Dossier).empty()) {
    parts.Paso = rest.empty() ? std::string_view("01") : rest;
  } else {
    parts.Dossier = rest;
  }
  return parts;
}

SheetCells::SheetCells(std::string_view headerLine, CellSink& sink) : sink_(sink) {
  reportnames::HeaderStamps stamps = reportnames::ReadHeaderStamps(headerLine);
  Text(1, 1, kHeadingFont, kLeft, "Calvaro");
  Text(2, 1, kHeadingFont, kLeft,
       "Desde el " + PeriodDay(stamps.periodStart) + " hasta el " + PeriodDay(stamps.periodEnd));
  for (int32_t col = 1; col <= 12; ++col)
    Text(3, col, kHeadingFont, kColumns[col - 1].alignment, kColumns[col - 1].caption);
}

void SheetCells::Text(int32_t row, int32_t col, int32_t font, int32_t alignment, std::string_view value) {
  sink_.PutText(value, row, col, font, alignment);
}

void SheetCells::Amount(int32_t row, int32_t col, Currency value) {
  sink_.Put(Cell{row, col, 1, 0, kRight, kAmountFormat, CellValue(value.ToDouble())});
}

void SheetCells::Add(const ServiceRecord& s) {
  Add(SheetRow{s.HoraInicio, s.Numero, s.FinalPrecioTotal, s.CodAutorizacion, s.TipoServicioInicial,
               s.TipoServicioFinal, s.Patente, s.Titular, s.Vehiculo, s.Color});
}

void SheetCells::Add(const SheetRow& s) {
  if (!s.start.IsZero() && s.start.IsValid())
    Text(row_, 1, 0, kRight, reportnames::DayText(s.start, dateSeparator_));
  CodeParts parts = SplitAuthorizationCode(s.code);
  Text(row_, 2, 0, kRight, parts.Producto);
  Text(row_, 3, 0, kRight, parts.Dossier);
  Text(row_, 4, 0, kRight, parts.Paso);
  Text(row_, 5, 0, kRight, s.number);
  Text(row_, 6, 0, kLeft, s.initialType);
  Text(row_, 7, 0, kLeft, s.finalType);
  Text(row_, 8, 0, kRight, PlateText(s.plate, plate_));
  Text(row_, 9, 0, kLeft, s.holder);
  Text(row_, 10, 0, kLeft, s.model);
  Text(row_, 11, 0, kLeft, s.color);
  total_.assign(s.total);
  Amount(row_, 12, ToCurrency(total_));  // leaves the text in the user's decimal form
  double value = 0;
  if (cellvalue::ReadAmountNumber(total_, decimal_, value)) sum_ += value;
  ++row_;
}

TotalRange SheetCells::Finish() {
  int32_t row = row_ + 1;  // one empty row
  const auto beyond = [this] { return sum_ < 0 ? TotalRange::kBelow : TotalRange::kAbove; };
  // A sum that no amount holds would read back as a SubTotal of 0; its
  // TOTAL is beyond the range as well.
  if (!(std::fabs(sum_) < kLargestSubTotal)) return beyond();
  Currency subtotal = ToCurrency(sum_);
  Currency vat = ToCurrency(subtotal.ToDouble() / 100 * 21);
  Currency grand;
  try {
    grand = subtotal + vat;
  } catch (const AddsError&) {
    // A sheet without its TOTAL is no report for the firm.
    return beyond();
  }
  const std::pair<const char*, Currency> totals[] = {{"SubTotal", subtotal}, {"IVA", vat}, {"TOTAL", grand}};
  for (const auto& [caption, value] : totals) {
    Text(row, 5, 0, kLeft, caption);
    Amount(row, 6, value);
    ++row;
  }
  return TotalRange::kWritable;
}

std::vector<Cell> ReportCells(std::string_view headerLine, const std::vector<ServiceRecord>& services) {
  struct Collected : CellSink {
    std::vector<Cell> cells;
    void Put(const Cell& c) override { cells.push_back(c); }
  } collected;
  SheetCells sheet(headerLine, collected);
  for (const ServiceRecord& s : services) sheet.Add(s);
  sheet.Finish();  // a TOTAL beyond the range leaves the total rows out
  return std::move(collected.cells);
}

std::string ReportFileName(std::string_view headerLine) {
  return reportnames::ReportFileName(headerLine, ".xls");
}

namespace {

// One sheet file: the writer's first error code over its cells and its
// close (0 when the whole sheet reached the disk).
class SheetFile : public CellSink {
 public:
  // 0, or the writer's code when the file could not be made.
  int Create(std::string_view path) { return first_ = file_.CreateFile(path); }
  void Put(const Cell& c) override {
    Note(file_.WriteValue(c.valueType, c.font, c.alignment, 0, c.row, c.col, c.value, c.format));
  }
  void PutText(std::string_view text, int32_t row, int32_t col, int32_t font, int32_t alignment) override {
    Note(file_.WriteText(font, alignment, 0, row, col, text));
  }
  int Close() {
    pump::ProcessEvents();
    const int rc = file_.CloseFile();
    pump::ProcessEvents();
    return first_ != 0 ? first_ : rc;
  }

 private:
  void Note(int rc) {
    if (rc != 0 && first_ == 0) first_ = rc;
  }

  ExcelFile file_;
  int first_ = 0;
};

}  // namespace

int WriteReport(std::string_view path, const std::vector<Cell>& cells) {
  SheetFile file;
  if (const int rc = file.Create(path); rc != 0) return rc;
  pump::Pacer pacer;
  for (const Cell& c : cells) {
    file.Put(c);
    pacer.Tick();
  }
  return file.Close();
}

ListReport WriteListReport(std::string_view path, const ModOstrevo::TextLines& listLines) {
  using Id = ModOstrevo::ServiceFieldId;
  // What SheetCells::Add reads of a service: the start, the number and
  // the total as the record has them, the rest as the fields stand.
  static const ModOstrevo::ServiceFieldSet kRead =
      ModOstrevo::FieldSet({Id::HoraInicio, Id::Numero, Id::FinalPrecioTotal});
  static constexpr Id kTexts[] = {Id::CodAutorizacion,
                                  Id::TipoServicioInicial,
                                  Id::TipoServicioFinal,
                                  Id::Patente,
                                  Id::Titular,
                                  Id::Vehiculo,
                                  Id::Color};
  SheetFile file;
  if (file.Create(path) != 0) return ListReport::kNotWritten;
  pump::Pacer pacer;
  SheetCells sheet(listLines.empty() ? std::string_view() : listLines.front(), file);
  ServiceRecord service;  // its fields' buffers serve every line
  std::string_view t[std::size(kTexts)];
  const ModOstrevo::LineReading reading(kRead, kTexts);
  for (size_t i = 1; i < listLines.size(); ++i) {
    reading.Read(listLines[i], false, true, service, t);
    sheet.Add(SheetRow{service.HoraInicio, service.Numero, service.FinalPrecioTotal, t[0], t[1], t[2], t[3],
                       t[4], t[5], t[6]});
    pacer.Tick();
  }
  // The file is dropped unclosed: its temporary goes with it.
  switch (sheet.Finish()) {
    case TotalRange::kWritable:
      break;
    case TotalRange::kAbove:
      return ListReport::kTotalAboveRange;
    case TotalRange::kBelow:
      return ListReport::kTotalBelowRange;
  }
  return file.Close() == 0 ? ListReport::kWritten : ListReport::kNotWritten;
}

}  // namespace calvaro
