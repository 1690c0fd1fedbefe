// The cells of the spreadsheet report, row by row.
#include "apps/report_generators/mirlento/logic/report_sheet.h"

#include <cmath>
#include <cstdio>

#include "apps/report_generators/mirlento/logic/report_fields.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/datetime/adds_datetime.h"
#include "core/text/adds_var.h"
#include "core/text/var_collection.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"

namespace mirlento {

namespace {

constexpr int32_t kHeadingFont = 128;
constexpr int32_t kAmountFormat = 4;  // "#,##0.00"
constexpr int32_t kPeriodRow = 1;
constexpr int32_t kHeaderRow = 2;

DateTime::Parts PartsOf(DateTime d) {
  if (!d.IsValid()) return DateTime::Parts{};
  return d.Split();
}

Currency CurrencyOf(const std::string& text) { return AddsDateTime::ReadAmount(text).value_or(Currency()); }

// Adds price x quantity (rounded to the currency's four decimals); an
// addend that cannot be computed leaves the sum as it was.
void AddProduct(Currency& sum, const std::string& price, const std::string& quantity) {
  double q = 0;
  if (cellvalue::ToNumber(CellValue(quantity), q) != 0) return;
  try {
    sum += CurrencyOf(price) * q;
  } catch (const std::exception&) {
    // Beyond the currency's range: the sum stays as it was.
  }
}

void AddAmount(Currency& sum, Currency amount) {
  try {
    sum += amount;
  } catch (const std::exception&) {
    // Beyond the currency's range: the sum stays as it was.
  }
}

class SheetWriter {
 public:
  SheetWriter(const CellSink& sink) : sink_(sink) {}

  void Text(int32_t row, int32_t col, std::string value, int32_t font) {
    Put(2, row, col, CellValue(std::move(value)), font, 0);
  }
  void Put(int32_t type, int32_t row, int32_t col, CellValue value, int32_t font, int32_t format) {
    ReportCell c;
    c.ValueType = type;
    c.CellFontUsed = font;
    c.lrow = row;
    c.lcol = col;
    c.Value = std::move(value);
    c.CellFormat = format;
    sink_(c);
  }

 private:
  const CellSink& sink_;
};

// The service cells of one field, from column `col` on; returns the
// number of columns the field takes in a service row.
int32_t WriteServiceField(SheetWriter& w, int field, const ServiceRecord& r, int32_t row, int32_t col,
                          long long itemNumber) {
  auto text = [&](int32_t offset, std::string v) { w.Text(row, col + offset, std::move(v), 0); };
  auto amount = [&](const std::string& v) {
    w.Put(1, row, col, CellValue(CurrencyOf(v).ToDouble()), 0, kAmountFormat);
  };
  auto quantity = [&](const std::string& v) { w.Put(1, row, col, CellValue(v), 0, 0); };
  // A field that is one member of the record: its cell in the report's form.
  namespace mo = ModOstrevo;
  if (const mo::ServiceField* f = mo::ReportField(field)) {
    switch (f->id) {
      case mo::ServiceFieldId::CodAutorizacion:
        text(0, AddsVar::Var_Translate(r.CodAutorizacion, "-", ""));
        return 1;
      case mo::ServiceFieldId::Observaciones:
        text(0, AddsVar::Var_Translate(r.Observaciones, "\r\n", " "));
        return 1;
      case mo::ServiceFieldId::FinalRadioCobertura:
        text(0, r.FinalRadioCobertura == "1" ? "No" : "Si");
        return 1;
      default:
        break;
    }
    switch (f->kind) {
      case mo::FieldKind::Text:
        text(0, r.*f->text);
        break;
      case mo::FieldKind::Time:
        text(0, ReportTime(r.*f->time));
        break;
      case mo::FieldKind::Amount:
        amount(r.*f->text);
        break;
      case mo::FieldKind::Quantity:
        quantity(r.*f->text);
        break;
    }
    return 1;
  }
  switch (field) {
    case 1:
      w.Put(0, row, col, CellValue(itemNumber), 0, 0);
      return 1;
    case 19:
      text(0, ReportDate(r.HoraInicio));
      text(1, ReportTime(r.HoraInicio));
      return 2;
    case 22:
      text(0, r.ServiceNotes.Chofer);
      return 1;
    case 23:
      text(0, ReportTime(r.HoraPasadoMovil));
      text(1, ReportDelay(r.HoraInicio, r.HoraPasadoMovil));
      text(2, ReportDelay(r.HoraPasadoMovil, r.HoraLlegada));
      return 3;
    case 24:
      text(0, ReportTime(r.HoraLlegada));
      text(1, ReportDelay(r.HoraInicio, r.HoraLlegada));
      return 2;
    case 25:
      text(0, ReportTime(r.HoraFinal));
      text(1, ReportDelay(r.HoraLlegada, r.HoraFinal));
      text(2, ReportDelay(r.HoraInicio, r.HoraFinal));
      return 3;
    case 38:
      w.Put(1, row, col, CellValue(CurrencyOf(r.FinalPrecioTotal).ToDouble() * 0.21), 0, kAmountFormat);
      return 1;
    case 39:
      return 1;  // no cell; keeps the later fields under their headers
    case 40:
      text(0, r.UsuarioCarga);
      text(1, r.UsuarioAsigna);
      text(2, r.UsuarioFin);
      text(3, r.UsuarioPrecio);
      return 4;
    case 41:
      text(0, r.IDOrigen);
      text(1, r.IDDestino);
      return 2;
    case 42:
      text(0, std::to_string(r.ServiceNotes.OdometroInicial));
      text(1, std::to_string(r.ServiceNotes.OdometroLlegada));
      text(2, std::to_string(r.ServiceNotes.OdometroFinal));
      return 3;
    case 43:
      text(0, std::to_string(r.ServiceNotes.Demora));
      return 1;
    default:
      return 0;  // 44 to 46: concept columns instead
  }
}

// A concept value of 14 characters that reads as a number is a stamp.
std::string ConceptValue(std::string value) {
  if (value.size() != 14) return value;
  double n = 0;
  if (cellvalue::ToNumber(CellValue(value), n) != 0) return value;
  // A stamp that is no date is written as it stands.
  const std::optional<DateTime> d = AddsDateTime::ReadStamp(value);
  if (d && d->IsValid() && !d->IsZero()) return ReportDate(*d, true);
  return value;
}

}  // namespace

std::string ReportDate(DateTime d, bool withTime) {
  const std::string sep = AddsDateTime::Win_LocaleDateSeparator();
  DateTime::Parts p = PartsOf(d);
  std::string out = std::to_string(p.year);
  out.append(sep).append(tools::TwoDigits(p.month)).append(sep).append(tools::TwoDigits(p.day));
  if (withTime)
    out.append(" ").append(tools::TwoDigits(p.hour)).append(":").append(tools::TwoDigits(p.minute));
  return out;
}

std::string ReportTime(DateTime d) {
  DateTime::Parts p = PartsOf(d);
  return tools::TwoDigits(p.hour) + ":" + tools::TwoDigits(p.minute);
}

std::string ReportDelay(DateTime a, DateTime b) {
  auto minutes = [](DateTime d) -> long long {
    if (!d.IsValid()) return 0;
    return static_cast<long long>(std::floor(std::llround(d.serial * 86400.0) / 60.0));
  };
  long long count = minutes(b) - minutes(a);
  if (count < 0 || count > 32767) count = 0;
  count %= 1440;
  return tools::TwoDigits(static_cast<int>(count / 60)) + ":" +
         tools::TwoDigits(static_cast<int>(count % 60));
}

DateTime StampToDate(const std::string& text) {
  const DateTime d = AddsDateTime::ReadStamp(text).value_or(DateTime{});
  return d.IsValid() ? d : DateTime{};
}

bool BuildSheet(const std::vector<std::string>& ListaGeneral, const std::vector<int>& selected,
                const CellSink& sink, ReportTotals* totalsOut) {
  SheetWriter w(sink);
  const std::string header = ListaGeneral.empty() ? std::string() : ListaGeneral.front();
  const std::string c = AddsVar::Var_GetFieldAt(header, 1, "\t");
  const std::string s = AddsVar::Var_GetFieldAt(header, 2, "\t");
  const std::string e = AddsVar::Var_GetFieldAt(header, 3, "\t");

  w.Text(kPeriodRow, 1, "Desde:", kHeadingFont);
  w.Text(kPeriodRow, 2, ReportDate(StampToDate(s)), kHeadingFont);
  w.Text(kPeriodRow, 3, "Hasta:", kHeadingFont);
  w.Text(kPeriodRow, 4, ReportDate(StampToDate(e)), kHeadingFont);
  w.Text(kPeriodRow, 5, "Creado:", kHeadingFont);
  w.Text(kPeriodRow, 6, ReportDate(StampToDate(c), true), kHeadingFont);

  // Header row; the column of each field's first header cell is kept for
  // the totals row.
  int32_t column = 1;
  std::vector<int32_t> fieldColumn(kFieldCount + 1, 0);
  for (int f : selected) {
    fieldColumn[static_cast<size_t>(f)] = column;
    for (const std::string& cell : FieldHeaderCells(f)) w.Text(kHeaderRow, column++, cell, kHeadingFont);
  }
  const int32_t conceptBase = column;
  if (selected.empty()) return false;
  pump::ProcessEvents();

  auto isSelected = [&](int f) { return fieldColumn[static_cast<size_t>(f)] != 0; };
  ReportTotals t;
  VarCollection conceptKeys;
  int32_t row = kHeaderRow + 1;
  const ModOstrevo::ServiceFieldSet every = ModOstrevo::ServiceFieldSet().set();
  ServiceRecord r;  // its fields' buffers serve every line
  for (size_t i = 1; i < ListaGeneral.size(); ++i, ++row) {
    ModOstrevo::ReadServiceLine(ListaGeneral[i], false, true, every, r);
    int32_t col = 1;
    for (int f : selected) col += WriteServiceField(w, f, r, row, col, static_cast<long long>(i + 1));

    const struct {
      int field;
      const char* prefix;
      const std::vector<std::string>* items;
    } kinds[] = {{kAdicServicio, "Servicio.", &r.ServiceNotes.Servicios},
                 {kAdicCobro, "Cobro.", &r.ServiceNotes.Cobros},
                 {kAdicGasto, "Gasto.", &r.ServiceNotes.Gastos}};
    for (const auto& kind : kinds) {
      if (!isSelected(kind.field)) continue;
      for (const std::string& item : *kind.items) {
        size_t bar = item.find('|');
        std::string key = kind.prefix + item.substr(0, bar);
        std::string value;
        if (bar != std::string::npos) value = item.substr(bar + 1, item.find('|', bar + 1) - (bar + 1));
        value = ConceptValue(std::move(value));
        long long k = AddsVar::Collection_FindIdxKey(conceptKeys, key);
        if (k < 0) {
          conceptKeys.Add(key);
          k = conceptKeys.Count();
          w.Text(kHeaderRow, conceptBase + static_cast<int32_t>(k), key, kHeadingFont);
        }
        w.Text(row, conceptBase + static_cast<int32_t>(k), value, 0);
      }
    }

    AddAmount(t.movida, CurrencyOf(r.FinalPrecioMovidaUrbana));
    AddProduct(t.demora, r.FinalPrecioHAdicionalDemora, r.FinalHsAdicionalDemora);
    AddProduct(t.rescate, r.FinalPrecioHRescate, r.FinalHsRescate);
    AddProduct(t.kmAdicional, r.FinalPrecioKmAdicional, r.FinalKmsAdicionales);
    AddProduct(t.kmCamino, r.FinalPrecioKmAdicionalCamino, r.FinalKmsAdicionalesCamino);
    AddAmount(t.peajes, CurrencyOf(r.FinalPrecioPeajes));
    AddAmount(t.total, CurrencyOf(r.FinalPrecioTotal));
    try {
      t.iva += CurrencyOf(r.FinalPrecioTotal) * 0.21;
    } catch (const std::exception&) {
      // Beyond the currency's range: the sum stays as it was.
    }
    pump::ProcessEvents();
  }

  if (isSelected(kResumenFinal)) {
    const struct {
      int field;
      Currency sum;
      int32_t format;
    } sums[] = {{kMovida, t.movida, kAmountFormat}, {kHsDemoraPrecio, t.demora, 0},
                {kHsRescatePrecio, t.rescate, 0},   {kKmAdicionalPrecio, t.kmAdicional, 0},
                {kKmCaminoPrecio, t.kmCamino, 0},   {kPeajes, t.peajes, kAmountFormat},
                {kTotal, t.total, kAmountFormat},   {kIva, t.iva, kAmountFormat}};
    for (const auto& s : sums)
      if (isSelected(s.field))
        w.Put(1, row, fieldColumn[static_cast<size_t>(s.field)], CellValue(s.sum.ToDouble()), 0, s.format);
  }
  if (totalsOut) *totalsOut = t;
  return true;
}

}  // namespace mirlento
