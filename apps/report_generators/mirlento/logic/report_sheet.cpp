// The cells of the spreadsheet report, row by row.
#include "apps/report_generators/mirlento/logic/report_sheet.h"

#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>

#include "apps/report_generators/mirlento/logic/report_fields.h"
#include "core/base/event_pump.h"
#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/text/adds_var.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_line.h"

namespace mirlento {

namespace {

constexpr int32_t kHeadingFont = 128;
constexpr int32_t kAmountFormat = 4;  // "#,##0.00"
constexpr int32_t kPeriodRow = 1;
constexpr int32_t kHeaderRow = 2;

namespace mo = ModOstrevo;

Currency CurrencyOf(std::string_view text) { return AddsDateTime::ReadAmount(text).value_or(Currency()); }

void AddAmount(Currency& sum, Currency amount) {
  try {
    sum += amount;
  } catch (const std::exception&) {
    // Beyond the currency's range: the sum stays as it was.
  }
}

// The texts of the cells are put together in a buffer the sheet keeps, so
// a cell costs no text of its own.
void AppendTwo(std::string& out, int v) {
  if (v >= 0 && v <= 99) {
    const char pair[2] = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    out.append(pair, 2);
  } else {
    out += tools::TwoDigits(v);
  }
}

// A whole number's digits, in `room`.
std::string_view WholeText(long long v, char (&room)[24]) {
  const auto [end, ec] = std::to_chars(room, room + sizeof room, v);
  return std::string_view(room, static_cast<size_t>(end - room));
}

void AppendWhole(std::string& out, long long v) {
  char room[24];
  out.append(WholeText(v, room));
}

// "HH:mm" of hours and minutes of two digits each, in `text`; false for
// others.
bool ClockText(int hours, int minutes, char (&text)[5]) {
  if (hours < 0 || hours > 99 || minutes < 0 || minutes > 99) return false;
  text[0] = static_cast<char>('0' + hours / 10);
  text[1] = static_cast<char>('0' + hours % 10);
  text[2] = ':';
  text[3] = static_cast<char>('0' + minutes / 10);
  text[4] = static_cast<char>('0' + minutes % 10);
  return true;
}

void AppendClock(std::string& out, int hours, int minutes) {
  char text[5];
  if (ClockText(hours, minutes, text)) {
    out.append(text, sizeof text);
    return;
  }
  AppendTwo(out, hours);
  out += ':';
  AppendTwo(out, minutes);
}

void AppendDate(std::string& out, const DateTime::Parts& p, std::string_view sep, bool withTime) {
  AppendWhole(out, p.year);
  out.append(sep);
  AppendTwo(out, p.month);
  out.append(sep);
  AppendTwo(out, p.day);
  if (withTime) {
    out += ' ';
    AppendClock(out, p.hour, p.minute);
  }
}

void AppendDate(std::string& out, DateTime d, std::string_view sep, bool withTime) {
  AppendDate(out, d.Split(), sep, withTime);  // a new Parts' when invalid
}

// What the time and delay cells show of a date: its time of day and the
// whole minutes from the serial's start (seconds dropped); an invalid date
// shows 00:00 and counts 0.
struct Moment {
  int hour = 0, minute = 0;
  long long minutes = 0;
};

Moment MomentOf(DateTime d) {
  Moment m;
  const DateTime::Parts p = d.SplitTime();  // 00:00:00 when invalid
  if (p.hour == 0 && p.minute == 0 && p.second == 0 && !d.IsValid()) return m;
  m.hour = p.hour;
  m.minute = p.minute;
  m.minutes = static_cast<long long>(std::floor(std::llround(d.serial * 86400.0) / 60.0));
  return m;
}

// The same of a stamp's own parts, read at once, for the days from the
// serial's day 0 on: from then the serial counts the day's minutes forward
// from the day's start, and the seconds fall away.
std::optional<Moment> StampMoment(const DateTime::Parts& p) {
  const long long day = DateTime::DayNumber(p.year, p.month, p.day);
  if (day < 0) return std::nullopt;
  Moment m;
  m.hour = p.hour;
  m.minute = p.minute;
  m.minutes = day * 1440 + p.hour * 60 + p.minute;
  return m;
}

void AppendTime(std::string& out, const Moment& m) { AppendClock(out, m.hour, m.minute); }

// The delay from a to b as "HH:mm", 0 when negative or above 32,767
// minutes, whole days falling away.
int DelayMinutes(const Moment& a, const Moment& b) {
  long long count = b.minutes - a.minutes;
  if (count < 0 || count > 32767) count = 0;
  return static_cast<int>(count % 1440);
}

void AppendDelay(std::string& out, const Moment& a, const Moment& b) {
  const int count = DelayMinutes(a, b);
  AppendClock(out, count / 60, count % 60);
}

// What a field reads of a service line: the member it shows, or the
// members its columns are computed from.
void AddFieldsRead(int field, mo::ServiceFieldSet& set) {
  using Id = mo::ServiceFieldId;
  auto add = [&set](std::initializer_list<Id> ids) {
    for (Id id : ids) set.set(static_cast<size_t>(id));
  };
  if (const mo::ServiceField* f = mo::ReportField(field)) {
    add({f->id});
    if (f->id == Id::Numero) add({Id::HoraInicio});  // its placeholder's day
    return;
  }
  switch (field) {
    case 19:
      add({Id::HoraInicio});
      break;
    case 22:  // the notes' driver
    case 42:  // the notes' odometers
    case 43:  // the notes' delay
    case kAdicServicio:
    case kAdicCobro:
    case kAdicGasto:
      add({Id::Observaciones, Id::Chofer});
      break;
    case 23:
      add({Id::HoraInicio, Id::HoraPasadoMovil, Id::HoraLlegada});
      break;
    case 24:
      add({Id::HoraInicio, Id::HoraLlegada});
      break;
    case 25:
      add({Id::HoraInicio, Id::HoraLlegada, Id::HoraFinal});
      break;
    case kIva:
      add({Id::FinalPrecioTotal});
      break;
    case 40:
      add({Id::UsuarioCarga, Id::UsuarioAsigna, Id::UsuarioFin, Id::UsuarioPrecio});
      break;
    case 41:  // the zones packed with Localidad
      add({Id::Localidad, Id::IDOrigen, Id::IDDestino});
      break;
    default:
      break;
  }
}

// What the running sums read of a service line.
mo::ServiceFieldSet TotalsRead() {
  using Id = mo::ServiceFieldId;
  return mo::FieldSet({Id::FinalPrecioMovidaUrbana, Id::FinalPrecioHAdicionalDemora,
                       Id::FinalHsAdicionalDemora, Id::FinalPrecioHRescate, Id::FinalHsRescate,
                       Id::FinalPrecioKmAdicional, Id::FinalKmsAdicionales, Id::FinalPrecioKmAdicionalCamino,
                       Id::FinalKmsAdicionalesCamino, Id::FinalPrecioPeajes, Id::FinalPrecioTotal});
}

// One selected field: its number and, when it shows one member of the
// record, that member's row.
struct Column {
  int field;
  const mo::ServiceField* member;
};

// What a service row shows of its line.  What several cells of a row show
// of one value (a time, an amount, a quantity) is worked out once for the
// row.
class RowValues {
 public:
  // The fields read from the line's texts, which each line's reading puts
  // into LineTexts(), in this order.
  void SetTexts(std::span<const mo::ServiceFieldId> ids) {
    for (size_t k = 0; k < ids.size(); ++k) {
      slot_[static_cast<size_t>(ids[k])] = static_cast<uint8_t>(k);
    }
    lineTexts_.assign(ids.size(), std::string_view());
  }
  std::span<std::string_view> LineTexts() { return lineTexts_; }

  // `emptyLine`: the row's line was empty, which gives a new record;
  // `olderLine`: its amounts are the record's.
  void Start(const ServiceRecord& r, bool emptyLine, bool olderLine, int32_t row, long long itemNumber) {
    r_ = &r;
    emptyLine_ = emptyLine;
    recordAmounts_ = emptyLine || olderLine;
    row_ = row;
    itemNumber_ = itemNumber;
    timeKnown_.reset();
    amountKnown_.reset();
    quantityKnown_.reset();
  }

  // The row's service in the running sums.
  void AddTo(ReportTotals& t);

 protected:
  using Id = mo::ServiceFieldId;

  // A time of the row, read once: what its cells show, and its date.
  struct RowTime {
    Moment moment;
    std::optional<DateTime::Parts> stamp;  // a stamp's own parts, when read from them
    DateTime value;                        // the time read, otherwise
    DateTime::Parts Day() const { return stamp ? *stamp : value.Split(); }
  };
  const RowTime& TimeOf(Id id) {
    const size_t i = static_cast<size_t>(id);
    return timeKnown_[i] ? times_[i] : ReadTime(id);
  }
  const RowTime& ReadTime(Id id);
  // The service's number as the line's reading makes it.
  std::string_view ServiceNumber() {
    if (emptyLine_) return r_->Numero;
    number_ = mo::NormalizeServiceNumber(TextOf(Id::Numero), TextOf(Id::HoraInicio));
    return number_;
  }
  // Whether an amount or a quantity is read from the line's text, not
  // from the record.
  bool AmountFromLine(Id id) const { return FromLine(id) && !recordAmounts_; }
  // An amount's or a quantity's text as the line's reading makes it.
  std::string_view AmountText(Id id) {
    if (!AmountFromLine(id)) return r_->*mo::Field(id).text;
    return mo::AmountTextOf(TextOf(id), amountRoom_);
  }
  Currency Amount(Id id) {
    const size_t i = static_cast<size_t>(id);
    return amountKnown_[i] ? amount_[i] : ReadAmount(id);
  }
  Currency ReadAmount(Id id);
  // False when the member's text is no number.
  bool Quantity(Id id, double& q) {
    const size_t i = static_cast<size_t>(id);
    if (!quantityKnown_[i]) ReadQuantity(id);
    q = quantity_[i];
    return isQuantity_[i];
  }
  void ReadQuantity(Id id);
  // Whether the field is read from the line's text, not from the record.
  bool FromLine(Id id) const { return slot_[static_cast<size_t>(id)] != kNoSlot; }
  // A text member of the service, from the line or from the record.
  std::string_view TextOf(Id id) const {
    const size_t i = static_cast<size_t>(id);
    return FromLine(id) ? lineTexts_[slot_[i]] : std::string_view(r_->*mo::Field(id).text);
  }

  // The user's, read once.
  const std::string dateSeparator_ = AddsDateTime::Win_LocaleDateSeparator();
  const char decimal_ = AddsDateTime::LocaleDecimalChar();
  const ServiceRecord* r_ = nullptr;
  int32_t row_ = 0;
  long long itemNumber_ = 0;

 private:
  std::string number_, amountRoom_;
  bool emptyLine_ = false, recordAmounts_ = false;
  std::bitset<mo::kServiceFieldCount> timeKnown_;
  std::array<RowTime, mo::kServiceFieldCount> times_{};
  std::bitset<mo::kServiceFieldCount> amountKnown_, quantityKnown_, isQuantity_;
  std::array<Currency, mo::kServiceFieldCount> amount_{};
  std::array<double, mo::kServiceFieldCount> quantity_{};
  // Where a field's text stands in lineTexts_; kNoSlot: read into the record.
  static constexpr uint8_t kNoSlot = 0xFF;
  std::array<uint8_t, mo::kServiceFieldCount> slot_ = [] {
    std::array<uint8_t, mo::kServiceFieldCount> none;
    none.fill(kNoSlot);
    return none;
  }();
  std::vector<std::string_view> lineTexts_;
};

// The cells of one service row, into the sink.  (A template of the sink:
// the report file's sink is called straight, without a virtual call for
// each cell.)
template <class Sink>
class RowWriter : public RowValues {
 public:
  explicit RowWriter(Sink& sink) : sink_(sink) {}

  // The service cells of one field, from column `col` on; returns the
  // number of columns the field takes in a service row.
  int32_t Field(const Column& c, int32_t col);
  // The service cells of every field.
  void Fields(std::span<const Column> columns);

 private:
  void Text(int32_t col, std::string_view v) { sink_.PutText(row_, col, 0, v); }
  // A text put together in the buffer: `fill` appends it.
  template <class Fill>
  void Built(int32_t col, Fill fill) {
    text_.clear();
    fill(text_);
    Text(col, text_);
  }
  void Number(int32_t col, double value, int32_t format) { sink_.PutNumber(row_, col, value, format); }
  // Times, delays and whole numbers, the texts of most cells, are made on
  // the stack.
  void Clock(int32_t col, int hours, int minutes) {
    char text[5];
    if (ClockText(hours, minutes, text)) return Text(col, std::string_view(text, sizeof text));
    Built(col, [&](std::string& out) { AppendClock(out, hours, minutes); });
  }
  void Time(int32_t col, Id id) {
    const Moment& m = TimeOf(id).moment;
    Clock(col, m.hour, m.minute);
  }
  void Delay(int32_t col, Id a, Id b) {
    const int count = DelayMinutes(TimeOf(a).moment, TimeOf(b).moment);
    Clock(col, count / 60, count % 60);
  }
  void Whole(int32_t col, long long v) {
    char room[24];
    Text(col, WholeText(v, room));
  }
  void Translated(int32_t col, std::string_view v, std::string_view from, std::string_view to) {
    if (v.find(from) == std::string_view::npos) return Text(col, v);
    // The buffer goes through the translation and back, its room kept.
    text_.assign(v);
    text_ = AddsVar::Var_Translate(std::move(text_), from, to);
    Text(col, text_);
  }

  Sink& sink_;
  std::string text_;
};

const RowValues::RowTime& RowValues::ReadTime(Id id) {
  const size_t i = static_cast<size_t>(id);
  RowTime& t = times_[i];
  timeKnown_.set(i);
  t.stamp.reset();
  if (FromLine(id)) {
    // The usual stamp: its parts are the date's, without working out its
    // serial and splitting it again.
    const std::string_view text = TextOf(id);
    if (const std::optional<DateTime::Parts> p = AddsDateTime::PlainStampParts(text)) {
      if (const std::optional<Moment> m = StampMoment(*p)) {
        t.moment = *m;
        t.stamp = p;
        return t;
      }
    }
    t.value = mo::LineTime(text);
  } else {
    t.value = r_->*mo::Field(id).time;
  }
  t.moment = MomentOf(t.value);
  return t;
}

Currency RowValues::ReadAmount(Id id) {
  const size_t i = static_cast<size_t>(id);
  amount_[i] =
      AmountFromLine(id) ? mo::LineAmount(TextOf(id)).value_or(Currency()) : CurrencyOf(AmountText(id));
  amountKnown_.set(i);
  return amount_[i];
}

void RowValues::ReadQuantity(Id id) {
  const size_t i = static_cast<size_t>(id);
  double v = 0;
  std::string_view amountText;
  // A plain amount of the line is read once, for its number.
  const std::optional<Currency> plain =
      AmountFromLine(id) ? mo::PlainLineAmount(TextOf(id), amountText) : std::nullopt;
  isQuantity_[i] = plain ? cellvalue::PlainAmountNumber(amountText, *plain, v)
                         : cellvalue::ReadAmountNumber(AmountText(id), decimal_, v);
  quantity_[i] = v;
  quantityKnown_.set(i);
}

void RowValues::AddTo(ReportTotals& t) {
  // price x quantity (rounded to the currency's four decimals); an addend
  // that cannot be computed leaves the sum as it was.
  auto product = [this](Currency& sum, Id price, Id quantity) {
    double q = 0;
    if (!Quantity(quantity, q)) return;
    try {
      sum += Amount(price) * q;
    } catch (const std::exception&) {
      // Beyond the currency's range: the sum stays as it was.
    }
  };
  AddAmount(t.movida, Amount(Id::FinalPrecioMovidaUrbana));
  product(t.demora, Id::FinalPrecioHAdicionalDemora, Id::FinalHsAdicionalDemora);
  product(t.rescate, Id::FinalPrecioHRescate, Id::FinalHsRescate);
  product(t.kmAdicional, Id::FinalPrecioKmAdicional, Id::FinalKmsAdicionales);
  product(t.kmCamino, Id::FinalPrecioKmAdicionalCamino, Id::FinalKmsAdicionalesCamino);
  AddAmount(t.peajes, Amount(Id::FinalPrecioPeajes));
  const Currency total = Amount(Id::FinalPrecioTotal);
  AddAmount(t.total, total);
  try {
    t.iva += total * 0.21;
  } catch (const std::exception&) {
    // Beyond the currency's range: the sum stays as it was.
  }
}

// (Inlined into the row's loop: a field's cells are few, and a call for
// each field cost as much as some of them.)
template <class Sink>
[[gnu::always_inline]] inline int32_t RowWriter<Sink>::Field(const Column& c, int32_t col) {
  const ServiceRecord& r = *r_;
  if (const mo::ServiceField* f = c.member) {
    switch (f->id) {
      case mo::ServiceFieldId::CodAutorizacion:
        Translated(col, TextOf(Id::CodAutorizacion), "-", "");
        return 1;
      case mo::ServiceFieldId::Observaciones:
        Translated(col, r.Observaciones, "\r\n", " ");
        return 1;
      case mo::ServiceFieldId::Numero:
        Text(col, ServiceNumber());
        return 1;
      case mo::ServiceFieldId::FinalRadioCobertura:
        Text(col, r.FinalRadioCobertura == "1" ? "No" : "Si");
        return 1;
      default:
        break;
    }
    switch (f->kind) {
      case mo::FieldKind::Text:
        Text(col, TextOf(f->id));
        break;
      case mo::FieldKind::Time:
        Time(col, f->id);
        break;
      case mo::FieldKind::Amount:
        Number(col, Amount(f->id).ToDouble(), kAmountFormat);
        break;
      case mo::FieldKind::Quantity: {
        // A text that is no number gives no cell, as the writer refuses it.
        double q = 0;
        if (Quantity(f->id, q)) Number(col, q, 0);
        break;
      }
    }
    return 1;
  }
  switch (c.field) {
    case 1: {
      ReportCell item;
      item.ValueType = 0;
      item.lrow = row_;
      item.lcol = col;
      item.Value = CellValue(itemNumber_);
      sink_.Put(item);
      return 1;
    }
    case 19: {
      const RowTime& start = TimeOf(Id::HoraInicio);
      Built(col, [&](std::string& out) { AppendDate(out, start.Day(), dateSeparator_, false); });
      Clock(col + 1, start.moment.hour, start.moment.minute);
      return 2;
    }
    case 22:
      Text(col, r.ServiceNotes.Chofer);
      return 1;
    case 23:
      Time(col, Id::HoraPasadoMovil);
      Delay(col + 1, Id::HoraInicio, Id::HoraPasadoMovil);
      Delay(col + 2, Id::HoraPasadoMovil, Id::HoraLlegada);
      return 3;
    case 24:
      Time(col, Id::HoraLlegada);
      Delay(col + 1, Id::HoraInicio, Id::HoraLlegada);
      return 2;
    case 25:
      Time(col, Id::HoraFinal);
      Delay(col + 1, Id::HoraLlegada, Id::HoraFinal);
      Delay(col + 2, Id::HoraInicio, Id::HoraFinal);
      return 3;
    case kIva:
      Number(col, Amount(Id::FinalPrecioTotal).ToDouble() * 0.21, kAmountFormat);
      return 1;
    case kResumenFinal:
      return 1;  // no cell; keeps the later fields under their headers
    case 40:
      Text(col, TextOf(Id::UsuarioCarga));
      Text(col + 1, TextOf(Id::UsuarioAsigna));
      Text(col + 2, TextOf(Id::UsuarioFin));
      Text(col + 3, TextOf(Id::UsuarioPrecio));
      return 4;
    case 41:
      Text(col, r.IDOrigen);
      Text(col + 1, r.IDDestino);
      return 2;
    case 42:
      Whole(col, r.ServiceNotes.OdometroInicial);
      Whole(col + 1, r.ServiceNotes.OdometroLlegada);
      Whole(col + 2, r.ServiceNotes.OdometroFinal);
      return 3;
    case 43:
      Whole(col, r.ServiceNotes.Demora);
      return 1;
    default:
      return 0;  // 44 to 46: concept columns instead
  }
}

template <class Sink>
void RowWriter<Sink>::Fields(std::span<const Column> columns) {
  int32_t col = 1;
  for (const Column& f : columns) col += Field(f, col);
}

// A concept value of 14 characters that reads as a number is a stamp;
// its date, when it is one, goes into `out`.
std::string_view ConceptValue(std::string_view value, std::string_view dateSeparator, std::string& out) {
  if (value.size() != 14) return value;
  double n = 0;
  if (!cellvalue::ReadNumber(value, n)) return value;
  // A stamp that is no date is written as it stands.
  const std::optional<DateTime> d = AddsDateTime::ReadStamp(value);
  if (!d || !d->IsValid() || d->IsZero()) return value;
  out.clear();
  AppendDate(out, *d, dateSeparator, true);
  return out;
}

}  // namespace

void CellSink::PutNumber(int32_t row, int32_t col, double value, int32_t format) {
  ReportCell c;
  c.ValueType = 1;
  c.lrow = row;
  c.lcol = col;
  c.Value = CellValue(value);
  c.CellFormat = format;
  Put(c);
}

void CellSink::PutText(int32_t row, int32_t col, int32_t font, std::string_view text) {
  ReportCell c;
  c.CellFontUsed = font;
  c.lrow = row;
  c.lcol = col;
  c.Value = CellValue(text);
  Put(c);
}

std::string ReportDate(DateTime d, bool withTime) {
  std::string out;
  AppendDate(out, d, AddsDateTime::Win_LocaleDateSeparator(), withTime);
  return out;
}

std::string ReportTime(DateTime d) {
  std::string out;
  AppendTime(out, MomentOf(d));
  return out;
}

std::string ReportDelay(DateTime a, DateTime b) {
  std::string out;
  AppendDelay(out, MomentOf(a), MomentOf(b));
  return out;
}

DateTime StampToDate(const std::string& text) {
  const DateTime d = AddsDateTime::ReadStamp(text).value_or(DateTime{});
  return d.IsValid() ? d : DateTime{};
}

namespace {

template <class Sink>
bool SheetOf(const std::vector<std::string>& ListaGeneral, const std::vector<int>& selected, Sink& sink,
             ReportTotals* totalsOut) {
  const std::string header = ListaGeneral.empty() ? std::string() : ListaGeneral.front();
  const std::string c = AddsVar::Var_GetFieldAt(header, 1, "\t");
  const std::string s = AddsVar::Var_GetFieldAt(header, 2, "\t");
  const std::string e = AddsVar::Var_GetFieldAt(header, 3, "\t");

  auto heading = [&sink](int32_t row, int32_t col, std::string_view text) {
    sink.PutText(row, col, kHeadingFont, text);
  };
  heading(kPeriodRow, 1, "Desde:");
  heading(kPeriodRow, 2, ReportDate(StampToDate(s)));
  heading(kPeriodRow, 3, "Hasta:");
  heading(kPeriodRow, 4, ReportDate(StampToDate(e)));
  heading(kPeriodRow, 5, "Creado:");
  heading(kPeriodRow, 6, ReportDate(StampToDate(c), true));

  // Header row; the column of each field's first header cell is kept for
  // the totals row.
  int32_t column = 1;
  std::vector<int32_t> fieldColumn(kFieldCount + 1, 0);
  std::vector<Column> columns;
  for (int f : selected) {
    fieldColumn[static_cast<size_t>(f)] = column;
    columns.push_back({f, mo::ReportField(f)});
    for (const std::string& cell : FieldHeaderCells(f)) heading(kHeaderRow, column++, cell);
  }
  const int32_t conceptBase = column;
  if (selected.empty()) return false;
  pump::Pacer pacer;
  pacer.Tick();

  auto isSelected = [&](int f) { return fieldColumn[static_cast<size_t>(f)] != 0; };
  const bool sums = totalsOut || isSelected(kResumenFinal);
  mo::ServiceFieldSet read = sums ? TotalsRead() : mo::ServiceFieldSet();
  for (int f : selected) AddFieldsRead(f, read);

  const struct {
    int field;
    const char* prefix;
    decltype(&::ServiceNotes::Servicios) items;
  } kinds[] = {{kAdicServicio, "Servicio.", &::ServiceNotes::Servicios},
               {kAdicCobro, "Cobro.", &::ServiceNotes::Cobros},
               {kAdicGasto, "Gasto.", &::ServiceNotes::Gastos}};
  // The concept columns by their key's capitals: a key is one column
  // whatever its case, numbered in the order first seen.
  std::unordered_map<std::string, int32_t> conceptKeys;
  const std::string dateSeparator = AddsDateTime::Win_LocaleDateSeparator();
  std::string key, upper, date;

  // The fields shown as they stand come as texts of the line, and so do
  // the times, the amounts and the number, which a row reads itself; the
  // others are read into the record.
  std::vector<mo::ServiceFieldId> textIds;
  for (const mo::ServiceField* f : mo::LineFields()) {
    const size_t i = static_cast<size_t>(f->id);
    const bool rowReads = f->time || f->kind == mo::FieldKind::Amount || f->kind == mo::FieldKind::Quantity ||
                          f->id == mo::ServiceFieldId::Numero;
    if (read.test(i) && (mo::ReadsAsItStands(*f) || rowReads)) {
      textIds.push_back(f->id);
      read.reset(i);
    }
  }

  ReportTotals t;
  RowWriter<Sink> w(sink);
  w.SetTexts(textIds);
  int32_t row = kHeaderRow + 1;
  ServiceRecord r;  // its fields' buffers serve every line
  const mo::LineReading reading(read, textIds);
  for (size_t i = 1; i < ListaGeneral.size(); ++i, ++row) {
    const bool older = reading.Read(ListaGeneral[i], false, true, r, w.LineTexts());
    w.Start(r, ListaGeneral[i].empty(), older, row, static_cast<long long>(i + 1));
    w.Fields(columns);

    for (const auto& kind : kinds) {
      if (!isSelected(kind.field)) continue;
      for (const std::string& item : r.ServiceNotes.*kind.items) {
        const size_t bar = item.find('|');
        const std::string_view itemView(item);
        key.assign(kind.prefix).append(itemView.substr(0, bar));
        std::string_view value;
        if (bar != std::string::npos)
          value = itemView.substr(bar + 1, itemView.find('|', bar + 1) - (bar + 1));
        value = ConceptValue(value, dateSeparator, date);
        upper.clear();
        for (char ch : key) upper += static_cast<char>(win1252::ToUpper(static_cast<unsigned char>(ch)));
        auto at = conceptKeys.find(upper);
        if (at == conceptKeys.end()) {
          at = conceptKeys.emplace(upper, static_cast<int32_t>(conceptKeys.size() + 1)).first;
          heading(kHeaderRow, conceptBase + at->second, key);
        }
        sink.PutText(row, conceptBase + at->second, 0, value);
      }
    }

    if (sums) w.AddTo(t);
    pacer.Tick();
  }

  if (isSelected(kResumenFinal)) {
    const struct {
      int field;
      Currency sum;
      int32_t format;
    } sumCells[] = {{kMovida, t.movida, kAmountFormat}, {kHsDemoraPrecio, t.demora, 0},
                    {kHsRescatePrecio, t.rescate, 0},   {kKmAdicionalPrecio, t.kmAdicional, 0},
                    {kKmCaminoPrecio, t.kmCamino, 0},   {kPeajes, t.peajes, kAmountFormat},
                    {kTotal, t.total, kAmountFormat},   {kIva, t.iva, kAmountFormat}};
    for (const auto& sc : sumCells) {
      if (isSelected(sc.field))
        sink.PutNumber(row, fieldColumn[static_cast<size_t>(sc.field)], sc.sum.ToDouble(), sc.format);
    }
  }
  if (totalsOut) *totalsOut = t;
  return true;
}

}  // namespace

bool BuildSheet(const std::vector<std::string>& ListaGeneral, const std::vector<int>& selected,
                CellSink& sink, ReportTotals* totals) {
  return SheetOf(ListaGeneral, selected, sink, totals);
}

bool BuildSheet(const std::vector<std::string>& ListaGeneral, const std::vector<int>& selected,
                FileCellSink& sink, ReportTotals* totals) {
  return SheetOf(ListaGeneral, selected, sink, totals);
}

}  // namespace mirlento
