#include "apps/report_generators/to_calvaro/logic/calvaro_report.h"

#include "apps/report_generators/excel_file/excel_file.h"
#include "apps/report_generators/report_names/report_folder.h"
#include "apps/report_generators/report_names/report_names.h"
#include "core/base/adds_error.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/datetime/adds_datetime.h"
#include "core/text/adds_var.h"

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

// A number written in digits, blanks around it ignored, as the user writes
// numbers (sign and separators allowed); letters are no number.
bool ReadsAsNumber(std::string_view text) {
  double d = 0;
  return cellvalue::ToNumber(CellValue(text), d) == 0;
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
  const std::string c(code);
  CodeParts parts;
  bool firmForm = c.size() >= 7 && ReadsAsNumber(c.substr(c.size() - 2)) && !ReadsAsNumber(c.substr(0, 2)) &&
                  ReadsAsNumber(c.substr(3, 2));
  if (!firmForm) {
    parts.Dossier = c;
    return parts;
  }
  parts.Producto = c.substr(0, 2);
  std::string rest = c.substr(2);
  if (c[2] == ' ' || c[2] == '/' || c[2] == '\\' || c[2] == '-') rest = c.substr(3);
  // The case number ends at the first blank, else at the first "/", "\"
  // or "-"; what follows is the step.
  auto cutAt = [&rest, &parts](char separator) {
    size_t at = rest.find(separator);
    if (at == std::string::npos) {
      parts.Dossier.clear();
      return;
    }
    parts.Dossier = rest.substr(0, at);
    rest = rest.substr(at + 1);
  };
  cutAt(' ');
  for (char separator : {'/', '\\', '-'}) {
    if (!tools::TrimBlanks(parts.Dossier).empty()) break;
    cutAt(separator);
  }
  if (!tools::TrimBlanks(parts.Dossier).empty()) {
    parts.Paso = rest.empty() ? "01" : rest;
  } else {
    parts.Dossier = rest;
  }
  return parts;
}

std::vector<Cell> ReportCells(std::string_view headerLine, const std::vector<ServiceRecord>& services) {
  std::vector<Cell> cells;
  auto text = [&cells](int32_t row, int32_t col, int32_t font, int32_t alignment, std::string value) {
    cells.push_back(Cell{row, col, 2, font, alignment, 0, CellValue(std::move(value))});
  };
  auto amount = [&cells](int32_t row, int32_t col, Currency value) {
    cells.push_back(Cell{row, col, 1, 0, kRight, kAmountFormat, CellValue(value.ToDouble())});
  };

  reportnames::HeaderStamps stamps = reportnames::ReadHeaderStamps(headerLine);
  text(1, 1, kHeadingFont, kLeft, "Calvaro");
  text(2, 1, kHeadingFont, kLeft,
       "Desde el " + PeriodDay(stamps.periodStart) + " hasta el " + PeriodDay(stamps.periodEnd));
  for (int32_t col = 1; col <= 12; ++col)
    text(3, col, kHeadingFont, kColumns[col - 1].alignment, kColumns[col - 1].caption);

  int32_t row = 4;
  double sum = 0;
  for (const ServiceRecord& s : services) {
    DateTime start(s.HoraInicio);
    if (!start.IsZero() && start.IsValid()) text(row, 1, 0, kRight, FormatDay(start));
    CodeParts parts = SplitAuthorizationCode(s.CodAutorizacion);
    text(row, 2, 0, kRight, parts.Producto);
    text(row, 3, 0, kRight, parts.Dossier);
    text(row, 4, 0, kRight, parts.Paso);
    text(row, 5, 0, kRight, s.Numero);
    text(row, 6, 0, kLeft, s.TipoServicioInicial);
    text(row, 7, 0, kLeft, s.TipoServicioFinal);
    text(row, 8, 0, kRight, AddsVar::Var_Translate(s.Patente, " ", ""));
    text(row, 9, 0, kLeft, s.Titular);
    text(row, 10, 0, kLeft, s.Vehiculo);
    text(row, 11, 0, kLeft, s.Color);
    std::string total = s.FinalPrecioTotal;
    amount(row, 12, ToCurrency(total));  // leaves the text in the user's decimal form
    double value = 0;
    if (cellvalue::ToNumber(CellValue(total), value) == 0) sum += value;
    ++row;
  }

  ++row;  // one empty row
  Currency subtotal = ToCurrency(sum);
  Currency vat = ToCurrency(subtotal.ToDouble() / 100 * 21);
  Currency grand = subtotal + vat;
  const std::pair<const char*, Currency> totals[] = {{"SubTotal", subtotal}, {"IVA", vat}, {"TOTAL", grand}};
  for (const auto& [caption, value] : totals) {
    text(row, 5, 0, kLeft, caption);
    amount(row, 6, value);
    ++row;
  }
  return cells;
}

std::string ReportFileName(std::string_view headerLine) {
  return reportnames::ReportFileName(headerLine, ".xls");
}

int WriteReport(std::string_view path, const std::vector<Cell>& cells) {
  ExcelFile file;
  int first = file.CreateFile(path);
  if (first != 0) return first;
  pump::ProcessEvents();
  int32_t lastRow = cells.empty() ? 0 : cells.front().row;
  for (const Cell& c : cells) {
    if (c.row != lastRow) {
      pump::ProcessEvents();
      lastRow = c.row;
    }
    int rc = file.WriteValue(c.valueType, c.font, c.alignment, 0, c.row, c.col, c.value, c.format);
    if (rc != 0 && first == 0) first = rc;
  }
  pump::ProcessEvents();
  int rc = file.CloseFile();
  pump::ProcessEvents();
  return first != 0 ? first : rc;
}

}  // namespace calvaro
