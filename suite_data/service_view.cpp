/*
 * Puts a service record on a window whose controls are found by name, and turns its dates, spans
 * and amounts into display text. ShowService gets the record from a line or a service file, then
 * walks the field table in viewPos order and lets the view form of a field choose how Writer
 * writes it. Fields that touch several controls, or need a form of their own, go through
 * ShowSpecial. Tooltips come in a second pass, because some of them copy the text the first pass
 * left in the control. ApplyPriceConcepts works apart from this and shows or hides price controls
 * by a company's price file.
 */
#include "suite_data/service_view.h"

#include <langinfo.h>
#include <locale.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/adds_core.h"
#include "core/base/text_tools.h"
#include "core/files/os_file.h"
#include "core/ini/cls_ini.h"
#include "suite_data/price_table.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_file.h"
#include "suite_data/service_line.h"
#include "suite_data/service_notes.h"
#include "suite_data/suite_config.h"

namespace ModOstrevo {
namespace {

constexpr view::Colour kRed = 255;

// Worked out once from the environment's time locale and kept, so a later locale change is not
// seen. ":" stands when the locale cannot be opened or its format names no hour directly, as "%T".
std::string TimeSeparator() {
  static const std::string sep = [] {
    std::string result = ":";
    locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return result;
    // Copied into a string before freelocale, since the text returned belongs to the locale.
    std::string fmt = ::nl_langinfo_l(T_FMT, loc);
    ::freelocale(loc);
    // In "%H.%M.%S" the search starts at the first "%", finds "H" and takes the "." after it.
    // Another "%" right after the hour means there is no separator to take.
    size_t h = fmt.find_first_of("HIkl", fmt.find('%'));
    if (h != std::string::npos && h + 1 < fmt.size() && fmt[h + 1] != '%') result = fmt.substr(h + 1, 1);
    return result;
  }();
  return sep;
}

// Whole minutes from 1 January 1970, negative for earlier dates. Seconds are dropped, so 10:00:59
// to 10:01:00 counts as one minute. Only the difference of two counts is used.
long long MinuteCount(DateTime d) {
  if (!d.IsValid()) return 0;
  DateTime::Parts p = d.Split();
  auto days = std::chrono::sys_days(std::chrono::year(p.year) / p.month / p.day).time_since_epoch().count();
  return static_cast<long long>(days) * 1440 + p.hour * 60 + p.minute;
}

// Writes into the window's controls; a missing control or a refused value
// is passed over.
class Writer {
 public:
  explicit Writer(view::Window& w) : w_(w) {}
  view::Control* Find(const char* name, int index = -1) { return w_.Find(name, index); }
  void Text(const char* name, const std::string& value) {
    if (auto* c = Find(name)) c->SetText(value);
  }
  void TextWithCaret(const char* name, const std::string& value) {
    if (auto* c = Find(name)) {
      c->SetText(value);
      // The length is that of the text the control now holds, which may differ from the value if
      // it was refused.
      c->SetCaret(c->Text().size());
    }
  }
  void Tag(const char* name, const std::string& value) {
    if (auto* c = Find(name)) c->SetTag(value);
  }
  void OwnTip(const char* name) {
    if (auto* c = Find(name)) c->SetToolTip(c->Text());
  }
  void Tip(const char* name, const std::string& tip) {
    if (auto* c = Find(name)) c->SetToolTip(tip);
  }
  std::string Read(const char* name) {
    auto* c = Find(name);
    return c ? c->Text() : std::string();
  }

  // A value among the list's items is selected; another one is added once,
  // marked with a leading "*", and selected.
  void ListWithMark(const char* name, const std::string& v) {
    view::Control* c = Find(name);
    if (!c) return;
    c->SetText(v);
    if (c->Kind() != view::ControlKind::FixedList) return;
    const std::string marked = "*" + v;
    // Both forms are tried before the text is read back. If "v" or "*v" shows, the list already
    // has the item; only when neither does is one added, so showing the same value twice adds no
    // second item.
    c->SetText(marked);
    if (tools::TrimBlanks(v).empty()) {
      c->SetSelectedIndex(-1);  // a blank value selects nothing and adds nothing
      return;
    }
    std::string shown = c->Text();
    if (shown == v || shown == marked) return;
    c->AddItem(marked);
    c->SetText(marked);
  }

  // The driver in the notes wins, and the record's own field serves only when that one is empty.
  // Unlike ListWithMark, a name the list lacks is added without a "*".
  void Driver(const ServiceRecord& r) {
    view::Control* c = Find("Chofer");
    if (!c) return;
    std::string d = tools::TrimBlanks(r.ServiceNotes.Chofer.empty() ? r.Chofer : r.ServiceNotes.Chofer);
    c->SetText(d);
    if (c->Kind() != view::ControlKind::FixedList) return;
    if (d.empty()) c->SetSelectedIndex(-1);
    if (c->Text() == d) return;
    c->AddItem(d);
    c->SetText(d);
  }

  void Comments(const std::string& notes) {
    view::Control* c = Find("ListaComentarios");
    if (!c) return;
    c->ClearItems();
    int selected = -1;
    size_t start = 0;
    for (size_t end = notes.find("\r\n"); end != std::string::npos; end = notes.find("\r\n", start)) {
      std::string line = notes.substr(start, end - start);
      // Moved past the CR LF before the skips below, so a skipped line still advances the search.
      // Text after the last CR LF is not listed.
      start = end + 2;
      if (line.empty()) continue;
      // LoadConfig sets this flag and the next one only for ConfigReader::Pellamar. They hide
      // lines in this list, not in the notes box.
      if (HideOdometerField && line.find("Odometro.") != std::string::npos) continue;
      if (HideReadField && line.find("Leido:") != std::string::npos) continue;
      // The index comes from the list, not from a count of lines, because empty and hidden lines
      // take no place in it.
      int at = c->AddItem(line);
      if (line.find("Demora:") != std::string::npos && at >= 0) selected = at;
    }
    // The line before the last "Demora:" is the newest comment.
    if (selected >= 1) --selected;
    // With "Demora:" in items 1 and 3, selected ends as 3 and item 2 is chosen. A "Demora:" in
    // item 0 stays chosen itself, and without one -1 selects nothing.
    c->SetSelectedIndex(selected);
  }

  // A blank radius means the move is not decided yet: both options are cleared and the button
  // offers to assign. Otherwise the number is the index of the option to check, and the button
  // offers to reassign.
  void UrbanMove(const std::string& radius) {
    view::Control* asignar = Find("cmdAsignar");
    if (tools::TrimBlanks(radius).empty()) {
      for (int i : {0, 1})
        if (auto* o = Find("OpcionMovidaUrbana", i)) o->SetChecked(false);
      if (asignar) {
        asignar->SetEnabled(true);
        asignar->SetText("&Asignar");
      }
      return;
    }
    long long n = NotesNumber(radius, INT32_MIN, INT32_MAX);
    if (auto* o = Find("OpcionMovidaUrbana", static_cast<int>(n))) o->SetChecked(true);
    // The window's own click routine is run with the same index, even if the option control is
    // missing.
    w_.Run("OpcionMovidaUrbana_Click", {n});
    if (asignar) {
      asignar->SetEnabled(true);
      asignar->SetText("Re&asignar");
    }
  }

  void Difference(const char* name, long long later, long long earlier) {
    long long d = later - earlier;
    // The subtraction is done in 64 bits, so two 32-bit odometers cannot overflow it. A result
    // beyond 32 bits leaves the control as it was.
    if (d < INT32_MIN || d > INT32_MAX) return;
    Text(name, std::to_string(d));
  }

 private:
  view::Window& w_;
};

// A plain decimal number, "." or "," as its point.
bool IsPlainNumber(std::string_view s) {
  std::string t = tools::TrimBlanks(s);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed: "-" and "," fail, "5," and ",5" pass. A second point fails, so
  // "1.234,50" is not a plain number.
  return digits;
}

// Only the start of the locale's format decides: "yyyy" gives 2011/12/25, "mm" gives 12/25/2011,
// and anything else puts the day first.
std::string DateOnly(DateTime d) {
  DateTime::Parts p = d.Split();
  std::string sep = AddsCore::Win_LocaleDateSeparator();
  std::string order = AddsCore::Win_LocaleDateFormat();
  char year[8];
  std::snprintf(year, sizeof year, "%04d", p.year);
  if (order.rfind("yyyy", 0) == 0)
    return year + sep + tools::TwoDigits(p.month) + sep + tools::TwoDigits(p.day);
  if (order.rfind("mm", 0) == 0)
    return tools::TwoDigits(p.month) + sep + tools::TwoDigits(p.day) + sep + year;
  return tools::TwoDigits(p.day) + sep + tools::TwoDigits(p.month) + sep + year;
}

}  // namespace

std::string DayMonthHourMinute(DateTime d) {
  DateTime::Parts p = d.IsValid() ? d.Split() : DateTime::Parts{};
  return tools::TwoDigits(p.day) + AddsCore::Win_LocaleDateSeparator() + tools::TwoDigits(p.month) + " " +
         tools::TwoDigits(p.hour) + TimeSeparator() + tools::TwoDigits(p.minute);
}

std::string HourMinute(DateTime d) {
  DateTime::Parts p = d.IsValid() ? d.Split() : DateTime::Parts{};
  return tools::TwoDigits(p.hour) + TimeSeparator() + tools::TwoDigits(p.minute);
}

std::string GeneralDateTime(DateTime d) {
  if (!d.IsValid()) return {};
  DateTime::Parts p = d.Split();
  std::string time = tools::TwoDigits(p.hour) + TimeSeparator() + tools::TwoDigits(p.minute) +
                     TimeSeparator() + tools::TwoDigits(p.second);
  bool noDate = p.year == 1899 && p.month == 12 && p.day == 30;
  bool noTime = p.hour == 0 && p.minute == 0 && p.second == 0;
  // Tested before noTime because both hold for 30 December 1899 00:00, which then shows as a
  // midnight time and not as a date.
  if (noDate) return time;
  if (noTime) return DateOnly(d);
  return DateOnly(d) + " " + time;
}

std::string MoneyText(const std::string& amount) {
  if (!IsPlainNumber(amount)) return amount;
  std::string t = tools::TrimBlanks(amount);
  long long raw = AddsCore::Var_StringToCurrency(t).Raw();
  bool negative = raw < 0;
  // Negated as unsigned, since the lowest 64-bit value has no positive counterpart.
  unsigned long long mag = negative ? 0ULL - static_cast<unsigned long long>(raw) : raw;
  // Raw counts ten-thousandths: 5 is 50000, which gives 500 cents and "05", the separator and
  // "00". A raw of -40 rounds to 0 cents, and the sign is then left out.
  unsigned long long cents = (mag + 50) / 100;  // halves away from zero
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%02llu%s%02llu", negative && cents ? "-" : "", cents / 100,
                AddsCore::Win_LocaleDecimalSeparator().c_str(), cents % 100);
  return buf;
}

std::string SpanText(DateTime a, DateTime b) {
  long long minutes = MinuteCount(b) - MinuteCount(a);
  // On one date, 23:50 to 00:10 is 10 - 1430 = -1420, and a day added makes 20 minutes. The day is
  // added only once.
  if (minutes < 0) minutes += 1440;
  return AddsCore::DateTime_MinuteToTime(static_cast<double>(minutes));
}

namespace {

// The fields a window shows in a way of their own, or with more controls
// than the field's.
void ShowSpecial(Writer& w, const ServiceField& f, const ServiceRecord& r, bool pending,
                 const std::string& windowName) {
  switch (f.id) {
    case ServiceFieldId::Numero:
      w.Text(f.control, "Servicio: " + r.Numero);
      w.Tag(f.control, pending ? "True" : "False");
      break;
    case ServiceFieldId::Patente: {
      bool platePart = windowName == "wnPrincipal" || windowName == "wnSeek";
      w.Text(f.control, platePart ? AddsCore::Var_GetFieldAt(r.Patente, 1, "-") : r.Patente);
      // The tag keeps the whole plate, also where the text shows just a part of it.
      w.Tag(f.control, r.Patente);
      break;
    }
    case ServiceFieldId::CodAutorizacion:
      w.Text(f.control, r.CodAutorizacion);
      w.Tag(f.control, r.FileName);
      break;
    case ServiceFieldId::HoraInicio:
      w.TextWithCaret(f.control, DayMonthHourMinute(r.HoraInicio));
      break;
    case ServiceFieldId::Chofer:
      w.Driver(r);
      break;
    case ServiceFieldId::HoraLlegada:
      w.Text(f.control, HourMinute(r.HoraLlegada));
      w.Text("HoraLlegadaDiferencia", SpanText(r.HoraInicio, r.HoraLlegada));
      break;
    case ServiceFieldId::HoraFinal:
      w.Text(f.control, HourMinute(r.HoraFinal));
      // Counted from the arrival, not from the start of the service.
      w.Text("HoraFinalizadoDiferencia", SpanText(r.HoraLlegada, r.HoraFinal));
      break;
    case ServiceFieldId::Historico:
      w.TextWithCaret(f.control, AddsCore::Var_Translate(r.Historico, "/&&/", "\r\n"));
      break;
    case ServiceFieldId::Observaciones: {
      // Converted first because Comments splits only at CR LF.
      const std::string notes = AddsCore::Var_Translate(r.Observaciones, "/&&/", "\r\n");
      w.TextWithCaret(f.control, notes);
      w.Comments(notes);
      ServiceNotes parsed = ParseNotes(notes);
      w.Text("Demora", AddsCore::DateTime_MinuteToTime(static_cast<double>(parsed.Demora)));
      w.Text("OdometroInicial", std::to_string(parsed.OdometroInicial));
      w.Text("OdometroLlegada", std::to_string(parsed.OdometroLlegada));
      w.Difference("OdometroLlegadaDiferencia", parsed.OdometroLlegada, parsed.OdometroInicial);
      w.Text("OdometroFinal", std::to_string(parsed.OdometroFinal));
      // Measured from the arrival: readings of 1000, 1012 and 1030 show 12 and then 18.
      w.Difference("OdometroFinalDiferencia", parsed.OdometroFinal, parsed.OdometroLlegada);
      // The locality takes the holder's colour, red for a service marked "(P)".
      if (view::Control* localidad = w.Find(Field(ServiceFieldId::Localidad).control)) {
        if (view::Control* titular = w.Find(Field(ServiceFieldId::Titular).control))
          localidad->SetBackColour(titular->BackColour());
        // Read back from the window, so Historico must come before Observaciones in viewPos;
        // otherwise the colour would follow the text the control held before.
        std::string history = w.Read(Field(ServiceFieldId::Historico).control);
        if (history.size() >= 3 && history.rfind("(P)", 0) == 0) localidad->SetBackColour(kRed);
      }
      break;
    }
    case ServiceFieldId::FinalRadioCobertura:
      w.UrbanMove(r.FinalRadioCobertura);
      break;
    default:
      break;
  }
}

}  // namespace

void ShowService(view::Window& window, const std::string& serviceName, bool pending,
                 std::optional<std::string> folder, std::string* line) {
  ServiceRecord r;
  // A given line wins, and the name, pending mark and folder are then not used to load.
  if (line) {
    r = LineToService(*line);
  } else {
    std::string f = folder.value_or("");
    r = ReadServiceFile(serviceName, pending, f);
  }

  Writer w(window);
  const std::string windowName = window.Name();
  // Sorted on the first call and shared by later ones.
  static const std::vector<const ServiceField*> shown = FieldsInOrder(&ServiceField::viewPos);
  for (const ServiceField* f : shown) {
    const char* c = f->control;
    switch (f->view) {
      case ViewForm::Text:
        w.Text(c, r.*f->text);
        break;
      case ViewForm::Listed:
        w.ListWithMark(c, r.*f->text);
        break;
      case ViewForm::HourMinute:
        w.Text(c, HourMinute(r.*f->time));
        break;
      case ViewForm::Money:
        w.Text(c, MoneyText(r.*f->text));
        break;
      case ViewForm::Special:
        ShowSpecial(w, *f, r, pending, windowName);
        break;
      case ViewForm::None:
        break;
    }
  }

  for (const ServiceField* f : shown) {
    if (!f->viewTip) continue;
    // A time field's box may show only "10:30", so its tip gives the full date and time from the
    // record.
    if (f->time)
      w.Tip(f->control, GeneralDateTime(r.*f->time));
    else
      w.OwnTip(f->control);
  }
}

void ApplyPriceConcepts(view::Window& window, const std::string& company) {
  clsINI prices;
  prices.ReadIniFile(PriceFileOf(company));
  for (const PriceConcept* c : PriceConceptsInOrder(&PriceConcept::viewPos)) {
    std::string key = c->flagKey;
    std::string value = prices.ReadFrom(kPriceFlagSection, key, "0");
    // A missing key reads "0" and hides the concept, as do "0,00" and a text that is no number.
    // The number check comes first, so other text is never converted.
    bool offered = IsPlainNumber(value) && AddsCore::Var_StringToCurrency(value).Raw() != 0;
    for (const char* name : ConceptControls(*c))
      if (view::Control* control = window.Find(name)) control->SetVisible(offered);
  }
}

}  // namespace ModOstrevo
