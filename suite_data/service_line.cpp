#include "suite_data/service_line.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/adds_core.h"
#include "core/base/adds_error.h"
#include "core/base/text_tools.h"
#include "core/files/os_file.h"
#include "suite_data/field_helpers.h"
#include "suite_data/service_fields.h"
#include "suite_data/service_notes.h"

namespace ModOstrevo {
namespace {

// Reads the TAB-separated fields of a line from the front.  A field is the
// text before the next TAB; without a further TAB the field is empty and
// nothing is consumed, so a last field without its TAB is not read.  The
// places of the line's first TABs are found at once, sixteen bytes a step,
// as every field of every line of a list or a day file is cut here; a
// field beyond them is looked for as it comes.
class FieldReader {
 public:
  static constexpr size_t kKept = 64;  // a line's fields and some to spare

  // `tabsWanted`: the reader will hardly look past that many of the line's
  // first TABs, so no more are found at once.
  explicit FieldReader(std::string_view s, size_t tabsWanted = kKept)
      : s_(s), limit_(std::min(tabsWanted, kKept)) {
    FindTabs();
  }

  // The next field; it points into the text read.
  std::string_view Next() {
    size_t tab;
    if (read_ < count_) {
      tab = tabs_[read_];
    } else {
      tab = complete_ ? std::string_view::npos : s_.find('\t', pos_);
      if (tab == std::string_view::npos) return {};
    }
    std::string_view field = s_.substr(pos_, tab - pos_);
    pos_ = tab + 1;
    ++read_;
    return field;
  }
  // Field k (from 0) of the line, whatever has been read: empty when the
  // line has no TAB to end it.
  std::string_view Field(size_t k) const {
    if (k < count_) {
      const size_t from = k == 0 ? 0 : tabs_[k - 1] + 1;
      return s_.substr(from, tabs_[k] - from);
    }
    FieldReader far(*this);
    far.Seek(k);
    return far.read_ == k ? far.Next() : std::string_view();
  }
  bool RestHoldsTab() const {
    return read_ < count_ || (!complete_ && s_.find('\t', pos_) != std::string_view::npos);
  }
  // Where the fields read end, and how many they are.
  size_t pos() const { return pos_; }
  size_t read() const { return read_; }
  // Goes to field k (from 0), or as far as the line's TABs go.
  void Seek(size_t k) {
    if (k <= count_) {
      read_ = k;
      pos_ = k == 0 ? 0 : tabs_[k - 1] + 1;
      return;
    }
    Seek(count_);
    while (read_ < k && RestHoldsTab()) Next();
  }

 private:
  void FindTabs() {
    const char* p = s_.data();
    const size_t n = s_.size();
    if (n > UINT32_MAX) return;  // no place kept: each is looked for as it comes
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= n && count_ < limit_; i += 16) {
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), tab)));
      while (mask != 0 && count_ < limit_) {
        tabs_[count_++] = static_cast<uint32_t>(i + static_cast<size_t>(__builtin_ctz(mask)));
        mask &= mask - 1;
      }
      if (mask != 0) return;  // more TABs than are found at once
    }
#endif
    for (; i < n && count_ < limit_; ++i)
      if (p[i] == '\t') tabs_[count_++] = static_cast<uint32_t>(i);
    complete_ = i >= n;
  }

  std::string_view s_;
  size_t limit_;     // the TABs found at once at most
  size_t pos_ = 0;   // where the next field begins
  size_t read_ = 0;  // the fields read
  uint32_t tabs_[kKept];
  size_t count_ = 0;
  bool complete_ = false;  // every TAB of the line is in tabs_
};

// Where the first TAB, CR or LF stands from `from` on (the size when none):
// sixteen or eight bytes a step, as the notes are looked at line by line.
size_t NextTabOrBreak(std::string_view s, size_t from) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  // The high bit of each zero byte; a byte above a zero one may be marked
  // too, never one below it, so the lowest mark is the first zero byte.
  auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHigh; };
  size_t i = from;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  for (; i + 16 <= s.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)), _mm_cmpeq_epi8(v, lf));
    if (const int bits = _mm_movemask_epi8(hit))
      return i + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(bits)));
  }
#endif
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    const uint64_t hit =
        zeroByte(w ^ (kOnes * '\t')) | zeroByte(w ^ (kOnes * '\r')) | zeroByte(w ^ (kOnes * '\n'));
    if (hit) {
      // Each part marks its own first byte exactly: the lowest mark of the
      // three is the first byte that is any of them.
      if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(hit) / 8;
      break;
    }
  }
  for (; i < s.size(); ++i)
    if (s[i] == '\t' || s[i] == '\r' || s[i] == '\n') return i;
  return s.size();
}

// One field of the line: a TAB would shift the fields after it and a line
// break would split the line in a summary list.  A TAB becomes a blank (or
// nothing, `dropTabs`), a line break (CR LF, CR or LF) `breakAs`; the runs
// between them are copied whole.
void AppendField(std::string& line, std::string_view field, bool dropTabs = false,
                 std::string_view breakAs = "/&&/") {
  size_t from = 0;
  for (size_t i = NextTabOrBreak(field, 0); i < field.size(); i = NextTabOrBreak(field, from)) {
    line.append(field.data() + from, i - from);
    const char c = field[i];
    from = i + 1;
    if (c == '\t') {
      if (!dropTabs) line += ' ';
    } else {
      line += breakAs;
      if (c == '\r' && from < field.size() && field[from] == '\n') ++from;
    }
  }
  line.append(field.data() + from, field.size() - from);
  line += '\t';
}

std::string Stamp(DateTime d) { return AddsCore::Var_DateToString(d); }

std::string ToStoredBreaks(const std::string& s) { return AddsCore::Var_Translate(s, "\r\n", "/&&/"); }

// An older line carries a time (a date text or a stamp) where the current
// layout has the waiting hours.
bool LooksLikeOlderLayout(std::string_view field14) {
  if (field14.size() <= 6) return false;
  if ((field14.size() == 12 || field14.size() == 14) && tools::AllDigits(field14, true)) return true;
  return AddsCore::Var_IsDate(std::string(field14));
}

// Field 14 as written: the waiting hours as held, unless a reader would
// take them for the time of an older line and shift every field after it.
// Such a text is written as the amount that readers make of it anyway; an
// amount whose digits alone look like a stamp keeps its sign.
std::string WaitingHoursField(const std::string& held) {
  std::string written;  // as the line will carry it: TABs and line breaks replaced
  AppendField(written, held);
  written.pop_back();
  if (!LooksLikeOlderLayout(written)) return written;
  std::string amount = NormalizeAmount(written);
  return LooksLikeOlderLayout(amount) ? "+" + amount : amount;
}

void SplitZones(ServiceRecord& r, std::string_view field) {
  if (std::count(field.begin(), field.end(), '|') != 2 ||
      !detail::SplitZones(field, r.IDOrigen, r.IDDestino, r.Localidad)) {
    r.IDOrigen = "----";
    r.IDDestino = "----";
    r.Localidad = field;
  }
}

}  // namespace

namespace {

// The value, in ten-thousandths, of a text that is already the amount text
// it reads as: an optional "-" before a non-zero amount, the whole part
// without leading zeros, and only when there are decimals the user's
// separator and one to four of them, the last not "0".  Such a text needs
// no reading and writing back.  Nothing for any other text.
std::optional<int64_t> AmountTextValue(std::string_view t, char separator) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (negative) ++i;
  const size_t whole = i;
  uint64_t raw = 0;  // unsigned: a text of too many digits wraps, and is no amount's text
  for (; i < t.size() && digit(t[i]); ++i) raw = raw * 10 + static_cast<unsigned>(t[i] - '0');
  const size_t wholeLen = i - whole;
  // 14 digits stay far inside the amount's range.
  if (wholeLen == 0 || wholeLen > 14 || (wholeLen > 1 && t[whole] == '0')) return std::nullopt;
  int decimals = 0;
  if (i == t.size()) {
    if (negative && raw == 0) return std::nullopt;
  } else {
    if (t[i] != separator) return std::nullopt;
    for (++i; i < t.size() && digit(t[i]) && decimals < 5; ++i, ++decimals)
      raw = raw * 10 + static_cast<unsigned>(t[i] - '0');
    if (i != t.size() || decimals < 1 || decimals > 4 || t[i - 1] == '0') return std::nullopt;
  }
  for (; decimals < 4; ++decimals) raw *= 10;
  const auto value = static_cast<int64_t>(raw);
  return negative ? -value : value;
}

// A text with no digit but zeros reads as 0 (or as nothing, which is 0 too):
// "00.00", the default of a price not yet given, among them.
bool ReadsAsZero(std::string_view t) {
  return std::all_of(t.begin(), t.end(),
                     [](char c) { return c == '0' || c == '.' || c == ',' || c == '-' || c == ' '; });
}

}  // namespace

namespace {

// The value of a text that needs no reading and writing back, and in
// `kept` the amount text that the reading keeps of it ("0" for zeros, else
// the text itself); nothing for any other text.  `pointOrComma`: a text
// other than zeros only when the user's separator is one of them.  (The
// user's separator is not looked up for zeros, the usual amount.)
std::optional<int64_t> KeptAmount(std::string_view text, std::string_view& kept, bool pointOrComma) {
  if (ReadsAsZero(text)) {
    kept = "0";
    return 0;
  }
  const char separator = AddsCore::LocaleDecimalChar();
  if (pointOrComma && separator != '.' && separator != ',') return std::nullopt;
  kept = text;
  return AmountTextValue(text, separator);
}

}  // namespace

std::string_view AmountTextOf(std::string_view text, std::string& room) {
  std::string_view kept;
  if (KeptAmount(text, kept, false)) return kept;
  std::string t(text);
  room = AddsCore::Var_CurrencyToString(AddsCore::Var_StringToCurrency(t));
  return room;
}

std::optional<Currency> PlainLineAmount(std::string_view text, std::string_view& amountText) {
  // An amount's text already is read as ReadAmount reads it (either
  // separator), in the same pass.
  const std::optional<int64_t> raw = KeptAmount(text, amountText, true);
  if (!raw) return std::nullopt;
  return Currency::FromRaw(*raw);
}

std::optional<Currency> LineAmount(std::string_view text) {
  std::string_view amountText;
  if (const std::optional<Currency> plain = PlainLineAmount(text, amountText)) return plain;
  std::string room;
  return AddsCore::ReadAmount(AmountTextOf(text, room));
}

namespace {

// The amount text of `text` into `out`, in the room it has.
void AssignAmount(std::string& out, std::string_view text) {
  std::string room;
  out.assign(AmountTextOf(text, room));
}

}  // namespace

std::string NormalizeAmount(std::string_view text) {
  std::string out;
  AssignAmount(out, text);
  return out;
}

namespace {

// The TABs of the text, sixteen bytes a step, as every line is counted;
// `breaks` (unless null) tells whether it holds a CR or an LF.
size_t TabCount(std::string_view s, bool* breaks) {
  const char* p = s.data();
  const size_t n = s.size();
  size_t tabs = 0, i = 0;
  bool anyBreak = false;
#if defined(__SSE2__)
  const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  // The TABs counted per byte lane, summed before a lane could pass 255.
  __m128i lanes = zero, breakLanes = zero;
  auto sum = [&zero](__m128i counts) {
    const __m128i halves = _mm_sad_epu8(counts, zero);
    return static_cast<size_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
  };
  for (size_t step = 0; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    breakLanes = _mm_or_si128(breakLanes, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, tab));
    if (++step == 255) {
      tabs += sum(lanes);
      lanes = zero;
      step = 0;
    }
  }
  tabs += sum(lanes);
  anyBreak = _mm_movemask_epi8(breakLanes) != 0;
#endif
  for (; i < n; ++i) {
    anyBreak = anyBreak || p[i] == '\r' || p[i] == '\n';
    tabs += p[i] == '\t';
  }
  if (breaks) *breaks = anyBreak;
  return tabs;
}

}  // namespace

bool HasServiceLineLayout(std::string_view line) {
  const auto tabs = static_cast<std::ptrdiff_t>(TabCount(line, nullptr));
  constexpr int kOlderFewer = 6;  // the older layout's six amounts stand for twelve fields
  for (int fields : {kLineFieldCount, kLineFieldsBeforeUsers})
    if (tabs == fields || tabs == fields - kOlderFewer) return true;
  return false;
}

namespace {

bool IsServiceNumber(std::string_view number) {
  return number.size() == 11 && tools::AllDigits(number, true);
}

std::string NumberPlaceholder(DateTime time) {
  DateTime day = time.IsValid() ? time : DateTime::Now();
  return Stamp(day).substr(0, 8) + "998";
}

}  // namespace

std::string NormalizeServiceNumber(std::string_view number, DateTime time) {
  return IsServiceNumber(number) ? std::string(number) : NumberPlaceholder(time);
}

std::string NormalizeServiceNumber(std::string_view number, std::string_view startText) {
  return IsServiceNumber(number) ? std::string(number) : NumberPlaceholder(LineTime(startText));
}

namespace {

// How a field with no rule of its own goes into the line, its TAB after it.
using FieldWriter = void (*)(std::string& line, std::string_view field);

// The zones and the locality joined by bars, as field 25 carries them.
void AppendZones(std::string& line, const ServiceRecord& r, FieldWriter plain) {
  std::string zones;
  zones.reserve(r.IDOrigen.size() + r.IDDestino.size() + r.Localidad.size() + 2);
  zones += r.IDOrigen;
  zones += '|';
  zones += r.IDDestino;
  zones += '|';
  zones += r.Localidad;
  plain(line, zones);
}

void CheckedField(std::string& line, std::string_view field) { AppendField(line, field); }

// The field as it stands: what AppendField writes when the field holds no
// TAB and no line break.
void CopiedField(std::string& line, std::string_view field) {
  line += field;
  line += '\t';
}

// The 39 fields of the record, each followed by its TAB; the fields with no
// rule of their own through `plain`.  `held`: the record holds its amounts
// and number normalised and its line breaks as "/&&/" (ServiceToLine made
// them so); otherwise each is made so as it is written, the record left as
// it is.  A line break, alone or as CR LF, is written "/&&/" either way, so
// the notes and the history need no translation first.
void AppendLine(std::string& line, const ServiceRecord& r, bool held, FieldWriter plain) {
  for (const ServiceField* f : LineFields()) {
    switch (f->id) {
      case ServiceFieldId::Destino:
        // The destination's "&&" reads back as "|": its line breaks become blanks.
        AppendField(line, r.Destino, false, " ");
        break;
      case ServiceFieldId::FinalHsAdicionalDemora:
        plain(line, WaitingHoursField(r.FinalHsAdicionalDemora));
        break;
      case ServiceFieldId::Localidad:
        AppendZones(line, r, plain);
        break;
      case ServiceFieldId::Observaciones:
        // The notes as read hold their lines' CR LF: never copied as they stand.
        AppendField(line, r.Observaciones, /*dropTabs=*/true);
        break;
      case ServiceFieldId::Numero:
        if (held)
          plain(line, r.Numero);
        else
          plain(line, NormalizeServiceNumber(r.Numero, r.HoraInicio));
        break;
      default:
        if (f->time)
          plain(line, Stamp(r.*f->time));
        else if (!held && f->lineWriteNormalizes)
          plain(line, NormalizeAmount(r.*f->text));
        else
          plain(line, r.*f->text);
    }
  }
}

// Whether the line's only TABs are the 39 after its fields and it holds no
// line break: then no field copied into it held one.
bool OnlyFieldEnds(std::string_view line) {
  bool breaks = false;
  return TabCount(line, &breaks) == static_cast<size_t>(kLineFieldCount) && !breaks;
}

// The record's line.  Its fields are copied whole first, as nearly every
// field holds no TAB and no line break; should one of them hold any, the
// line is written again field by field.  It is written into a buffer kept
// for the next line and handed out at its size: a scan keeps thousands of
// lines, and room reserved past their ends would be memory touched for
// nothing.
std::string LineOf(const ServiceRecord& r, bool held) {
  thread_local std::string line;
  line.clear();
  AppendLine(line, r, held, CopiedField);
  if (!OnlyFieldEnds(line)) {
    line.clear();
    AppendLine(line, r, held, CheckedField);
  }
  return line;
}

}  // namespace

std::string ServiceToLine(ServiceRecord& r) {
  const std::vector<const ServiceField*>& fields = LineFields();
  for (const ServiceField* f : fields)
    if (f->lineWriteNormalizes) r.*f->text = NormalizeAmount(r.*f->text);

  r.Observaciones = ToStoredBreaks(r.Observaciones);
  ServiceNotes parsed = ParseNotes(r.Observaciones);
  // Equal notes format alike (a parsed Texto already ends in CR LF, so the
  // format would not touch the record's).
  if (!(r.ServiceNotes == parsed) && FormatNotes(r.ServiceNotes) != FormatNotes(parsed))
    r.ServiceNotes = parsed;
  r.Historico = ToStoredBreaks(r.Historico);
  r.Numero = NormalizeServiceNumber(r.Numero, r.HoraInicio);

  return LineOf(r, /*held=*/true);
}

std::string ServiceLineOf(const ServiceRecord& r) { return LineOf(r, /*held=*/false); }

namespace {

// An older line has six amounts after the company, in an order of its own,
// and no radius or waiting hours: the amounts are read again from there.
constexpr size_t kCompanyField = 5;   // from 0: the company is the sixth field
constexpr size_t kWaitingField = 13;  // field 14, an older line's time
constexpr size_t kOlderFewer = 6;     // the older layout's amounts stand for twelve fields

void ReadOlderAmounts(FieldReader& in, ServiceRecord& r) {
  in.Seek(kCompanyField + 1);
  for (const ServiceField* f : LineFields())
    if (f->kind == FieldKind::Amount || f->kind == FieldKind::Quantity ||
        f->id == ServiceFieldId::FinalRadioCobertura)
      (r.*f->text).clear();
  for (std::string* f : {&r.FinalPrecioHAdicionalDemora, &r.FinalKmsAdicionales, &r.FinalPrecioKmAdicional,
                         &r.FinalPrecioPeajes, &r.FinalPrecioMovidaUrbana, &r.FinalPrecioTotal})
    AssignAmount(*f, in.Next());
  // (assign, not = "1": GCC 12 warns falsely of an overlap on the latter)
  r.FinalHsAdicionalDemora.assign(1, '1');
  r.FinalRadioCobertura.assign(1, '0');
}

// One field of the line into the record.
void ReadField(ServiceRecord& r, const ServiceField* f, std::string_view v, bool barsFromAmpersands,
               bool knowsLeido) {
  switch (f->id) {
    case ServiceFieldId::Destino:
      r.Destino = v;
      if (barsFromAmpersands) r.Destino = AddsCore::Var_Translate(std::move(r.Destino), "&&", "|");
      break;
    case ServiceFieldId::Localidad:
      SplitZones(r, v);
      break;
    case ServiceFieldId::Numero:
      r.Numero = NormalizeServiceNumber(v, r.HoraInicio);
      break;
    case ServiceFieldId::Observaciones:
      r.Observaciones = v;
      r.Observaciones = AddsCore::Var_Translate(std::move(r.Observaciones), "/&&/", "\r\n");
      ParseNotesInto(r.Observaciones, r.ServiceNotes, knowsLeido);  // in the room it has
      r.Chofer = r.ServiceNotes.Chofer;
      break;
    default:
      if (f->time)
        r.*f->time = detail::LenientTime(v);
      else if (f->lineReadNormalizes)
        AssignAmount(r.*f->text, v);
      else
        r.*f->text = v;
  }
}

}  // namespace

ServiceRecord LineToService(std::string& s, bool barsFromAmpersands, bool knowsLeido) {
  ServiceRecord r;
  if (s.empty()) return r;
  FieldReader in(s);
  std::string_view field14;
  for (const ServiceField* f : LineFields()) {
    // The users' names came later: a line ends before them.
    if (f->id == ServiceFieldId::UsuarioCarga && !in.RestHoldsTab()) break;
    const std::string_view v = in.Next();
    if (f->id == ServiceFieldId::FinalHsAdicionalDemora) field14 = v;
    ReadField(r, f, v, barsFromAmpersands, knowsLeido);
    if (f->id == ServiceFieldId::FinalPrecioTotal && LooksLikeOlderLayout(field14)) ReadOlderAmounts(in, r);
  }
  s.erase(0, in.pos());
  return r;
}

namespace {

// What the indexed reading of a set reads: its fields in the line's order
// (Numero's placeholder takes its day from HoraInicio, read with it), how
// many of the line's first TABs that takes, and whether the users' names
// are among them.  Found once for each set, as a reader of a list reads
// every line with one.
struct ReadPlan {
  ServiceFieldSet set;
  std::vector<const ServiceField*> fields;
  size_t tabs = 0;
  bool users = false;
};

const ReadPlan& PlanOf(const ServiceFieldSet& only) {
  thread_local std::deque<ReadPlan> found;
  for (const ReadPlan& plan : found)
    if (plan.set == only) return plan;
  if (found.size() >= 16) found.clear();  // no reader uses so many
  ReadPlan plan;
  plan.set = only;
  const bool withStart = only.test(static_cast<size_t>(ServiceFieldId::Numero));
  const size_t usersFrom = Field(ServiceFieldId::UsuarioCarga).linePos;
  plan.tabs = kWaitingField + 1;  // the field that tells an older line
  for (const ServiceField* f : LineFields()) {
    if (!only.test(static_cast<size_t>(f->id)) && !(withStart && f->id == ServiceFieldId::HoraInicio))
      continue;
    plan.fields.push_back(f);
    plan.tabs = std::max<size_t>(plan.tabs, f->linePos);  // an older line's places are no further
    plan.users = plan.users || f->linePos >= usersFrom;
  }
  return found.emplace_back(std::move(plan));
}

}  // namespace

namespace {

// Where the indexed reading finds a plan's fields in a line, as the whole
// reading above finds them one after the other: an older line's fields
// after its amounts stand six places earlier, and its users' names are
// there only when a TAB follows the field before them.
class LinePlaces {
 public:
  LinePlaces(std::string_view s, const ReadPlan& plan)
      : in_(s, plan.users ? FieldReader::kKept : plan.tabs),
        older_(LooksLikeOlderLayout(in_.Field(kWaitingField))) {
    if (plan.users) {
      in_.Seek(Place(&Field(ServiceFieldId::UsuarioCarga)));
      users_ = in_.RestHoldsTab();
    }
  }
  // False for a users' name that the line does not hold.
  bool Holds(const ServiceField* f) const { return users_ || f->linePos < kUsersFrom; }
  std::string_view Text(const ServiceField* f) const { return in_.Field(Place(f)); }
  bool older() const { return older_; }
  FieldReader& reader() { return in_; }

 private:
  static inline const size_t kUsersFrom = Field(ServiceFieldId::UsuarioCarga).linePos;
  static inline const size_t kTotal = Field(ServiceFieldId::FinalPrecioTotal).linePos;
  size_t Place(const ServiceField* f) const {
    return f->linePos - 1 - (older_ && f->linePos > kTotal ? kOlderFewer : 0);
  }

  FieldReader in_;
  bool older_;
  bool users_ = false;
};

// The plan's fields into the record.
void ReadPlanned(LinePlaces& places, const ReadPlan& plan, bool barsFromAmpersands, bool knowsLeido,
                 ServiceRecord& r) {
  static const ServiceRecord kNew;
  for (const ServiceField* f : plan.fields) {
    if (!places.Holds(f)) {
      // Not in the line: as a new record has it.
      if (f->time)
        r.*f->time = kNew.*f->time;
      else
        r.*f->text = kNew.*f->text;
      continue;
    }
    ReadField(r, f, places.Text(f), barsFromAmpersands, knowsLeido);
  }
  if (places.older()) ReadOlderAmounts(places.reader(), r);
}

const ServiceField* FieldOf(ServiceFieldId id) { return &Field(id); }
const ServiceField* FieldOf(const ServiceField* f) { return f; }

// The texts of `fields` (their ids or their rows) into `texts`.
template <class Fields>
void TextsOf(const LinePlaces& places, const Fields& fields, std::span<std::string_view> texts) {
  for (size_t i = 0; i < fields.size() && i < texts.size(); ++i) {
    const ServiceField* f = FieldOf(fields[i]);
    texts[i] = places.Holds(f) ? places.Text(f) : std::string_view();
  }
}

}  // namespace

void ReadServiceLine(std::string_view s, bool barsFromAmpersands, bool knowsLeido,
                     const ServiceFieldSet& only, ServiceRecord& r) {
  if (s.empty()) {
    r = ServiceRecord();
    return;
  }
  const ReadPlan& plan = PlanOf(only);
  LinePlaces places(s, plan);
  ReadPlanned(places, plan, barsFromAmpersands, knowsLeido, r);
}

struct LineReading::Plans {
  ReadPlan places;  // of the fields read and the texts together
  ReadPlan read;
  std::vector<const ServiceField*> textFields;
};

LineReading::LineReading(const ServiceFieldSet& only, std::span<const ServiceFieldId> textIds) {
  auto plans = std::make_unique<Plans>();
  // (each plan copied before the next is found, which may drop it)
  plans->places = PlanOf(only | FieldSet(textIds));
  plans->read = PlanOf(only);
  for (ServiceFieldId id : textIds) plans->textFields.push_back(&Field(id));
  plans_ = std::move(plans);
}

LineReading::~LineReading() = default;

bool LineReading::Read(std::string_view line, bool barsFromAmpersands, bool knowsLeido, ServiceRecord& into,
                       std::span<std::string_view> texts) const {
  if (line.empty()) {
    into = ServiceRecord();
    std::fill(texts.begin(), texts.end(), std::string_view());
    return false;
  }
  LinePlaces places(line, plans_->places);
  ReadPlanned(places, plans_->read, barsFromAmpersands, knowsLeido, into);
  TextsOf(places, plans_->textFields, texts);
  return places.older();
}

void ReadServiceTexts(std::string_view line, std::span<const ServiceFieldId> ids,
                      std::span<std::string_view> texts) {
  TextsOf(LinePlaces(line, PlanOf(FieldSet(ids))), ids, texts);
}

bool ReadsAsItStands(const ServiceField& f) {
  using Id = ServiceFieldId;
  // The destination and the number are changed as they are read, the zones
  // come packed with the locality, the notes are parsed, and an older line
  // holds the radius with its amounts.
  const bool special = f.id == Id::Destino || f.id == Id::Localidad || f.id == Id::Numero ||
                       f.id == Id::Observaciones || f.id == Id::FinalRadioCobertura;
  return f.linePos != 0 && f.text && f.kind == FieldKind::Text && !f.lineReadNormalizes && !special;
}

DateTime LineTime(std::string_view text) { return detail::LenientTime(text); }

ServiceFieldSet FieldSet(std::span<const ServiceFieldId> ids) {
  ServiceFieldSet set;
  for (ServiceFieldId id : ids) set.set(static_cast<size_t>(id));
  return set;
}

ServiceFieldSet FieldSet(std::initializer_list<ServiceFieldId> ids) {
  return FieldSet(std::span<const ServiceFieldId>(ids.begin(), ids.size()));
}

std::string SummaryListText(DateTime generated, DateTime periodStart, DateTime periodEnd,
                            std::string_view company, std::string_view plate, std::string_view mobile,
                            const std::vector<std::string>& lines) {
  std::string text;
  for (DateTime d : {generated, periodStart, periodEnd}) AppendField(text, Stamp(d));
  for (std::string_view f : {company, plate, mobile}) AppendField(text, f);
  text += std::to_string(lines.size());
  text += "\r\n";
  for (const std::string& l : lines) {
    text += l;
    text += "\r\n";
  }
  return text;
}

bool WriteSummaryList(const std::string& nativePath, DateTime periodStart, DateTime periodEnd,
                      std::string_view company, std::string_view plate, std::string_view mobile,
                      const std::vector<std::string>& lines) {
  return osfile::WriteAtomicNative(
      nativePath, SummaryListText(DateTime::Now(), periodStart, periodEnd, company, plate, mobile, lines));
}

SummaryList ParseSummaryList(std::string_view text) {
  SummaryList list;
  std::vector<std::string> rows;
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    rows.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  if (rows.empty()) return list;
  FieldReader header(rows[0]);
  DateTime* dates[] = {&list.generated, &list.periodStart, &list.periodEnd};
  for (DateTime* d : dates)
    *d = AddsCore::ReadStamp(std::string(header.Next())).value_or(DateTime());  // no date: 0
  list.company = header.Next();
  list.plate = header.Next();
  list.mobile = header.Next();
  list.count = rows[0].substr(header.pos());
  for (size_t i = 1; i < rows.size(); ++i)
    if (!rows[i].empty()) list.lines.push_back(std::move(rows[i]));
  return list;
}

}  // namespace ModOstrevo
