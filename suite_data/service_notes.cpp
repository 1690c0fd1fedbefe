#include "suite_data/service_notes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/adds_core.h"
#include "core/base/win1252.h"

namespace ModOstrevo {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kStoredBreak = "/&&/";
constexpr char kMiddleDot = '\xB7';
constexpr std::string_view kDriverMark =
    "\xB7"
    "Chofer: ";

// The name of a list item: its text before the first "|".
std::string_view ItemName(std::string_view item) { return item.substr(0, item.find('|')); }

// A concept line replaces the item of the same name, compared without
// regard to case and literally (no pattern characters), then goes last.
void ApplyConcept(std::vector<std::string>& list, std::string_view key, size_t prefixLen,
                  std::string_view value) {
  std::string_view name = key.substr(prefixLen);
  name = name.substr(0, name.find('.'));
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (win1252::EqualsNoCase(ItemName(*it), name)) {
      list.erase(it);
      break;
    }
  }
  if (name.empty()) return;
  std::string item(name);
  item += '|';
  item += value;
  list.push_back(std::move(item));
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

void ApplyLine(ServiceNotes& n, std::string_view line, bool knowsLeido) {
  size_t colon = line.find(": ");
  std::string_view key = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
  std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 2);
  if (key == "Demora") {
    n.Demora = static_cast<int16_t>(NotesNumber(value, INT16_MIN, INT16_MAX));
  } else if (key == "Leido" && knowsLeido) {
    n.Leido = win1252::Upper(value) == "SI";
  } else if (key == "Chofer") {
    n.Chofer.assign(value);
  } else if (key ==
             "\xB7"
             "Chofer") {
    if (n.Chofer.empty()) {
      size_t dot = value.find(kMiddleDot);
      n.Chofer = dot == std::string_view::npos ? std::string() : std::string(value.substr(0, dot));
    }
  } else if (key == "Odometro.Inicial" || key == "Km.Inicial") {
    n.OdometroInicial = static_cast<int32_t>(NotesNumber(value, INT32_MIN, INT32_MAX));
  } else if (key == "Odometro.Llegada" || key == "Km.Llegada") {
    n.OdometroLlegada = static_cast<int32_t>(NotesNumber(value, INT32_MIN, INT32_MAX));
  } else if (key == "Odometro.Final" || key == "Km.Final") {
    n.OdometroFinal = static_cast<int32_t>(NotesNumber(value, INT32_MIN, INT32_MAX));
  } else if (StartsWith(key, "Gasto.")) {
    ApplyConcept(n.Gastos, key, 6, value);
  } else if (StartsWith(key, "Cobro.")) {
    ApplyConcept(n.Cobros, key, 6, value);
  } else if (StartsWith(key, "Servicio.")) {
    ApplyConcept(n.Servicios, key, 9, value);
  } else if (StartsWith(key, "Remoto.")) {
    ApplyConcept(n.Remotos, key, 7, value);
  } else {
    n.Texto.append(line);
    n.Texto.append(kCrLf);
  }
}

void FormatConcepts(std::string& t, const std::vector<std::string>& list, std::string_view prefix) {
  for (size_t i = 0; i < list.size(); ++i) {
    std::string_view item = list[i];
    std::string_view name = ItemName(item);
    // A name held twice (the comments window appends) keeps its newest value.
    bool newerFollows = false;
    for (size_t j = i + 1; j < list.size() && !newerFollows; ++j)
      newerFollows = win1252::EqualsNoCase(ItemName(list[j]), name);
    if (newerFollows) continue;
    std::string_view value;
    if (name.size() < item.size()) {
      value = item.substr(name.size() + 1);
      value = value.substr(0, value.find('|'));
    }
    t.append(prefix);
    t.append(name);
    t.append(": ");
    t.append(value);
    t.append(kCrLf);
  }
}

}  // namespace

long long NotesNumber(std::string_view value, long long lo, long long hi) {
  if (!value.empty() && value.size() <= 9 &&
      std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // Plain digits, as the notes write numbers: read as they stand.
    long long v = 0;
    for (char c : value) v = v * 10 + (c - '0');
    return v < lo || v > hi ? 0 : v;
  }
  std::string s;
  s.reserve(value.size());
  for (char c : value)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') s.push_back(c);
  size_t start = 0;
  if (!s.empty() && s[0] == '+') start = 1;
  size_t digit = start + (start < s.size() && s[start] == '-' ? 1 : 0);
  bool leadsWithNumber =
      digit < s.size() &&
      (std::isdigit(static_cast<unsigned char>(s[digit])) ||
       (s[digit] == '.' && digit + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[digit + 1]))));
  if (!leadsWithNumber) return 0;
  double d = 0;
  auto res = std::from_chars(s.data() + start, s.data() + s.size(), d, std::chars_format::general);
  if (res.ec != std::errc()) return 0;
  double r = std::nearbyint(d);  // the default rounding mode takes halves to even
  if (!std::isfinite(r) || r < static_cast<double>(lo) || r > static_cast<double>(hi)) return 0;
  return static_cast<long long>(r);
}

namespace {

// The next driver mark from `from` on that does not start a line (a "/&&/"
// before it does not count as a line break); npos when none.
size_t NextLooseMark(std::string_view notes, size_t from) {
  for (size_t m = notes.find(kDriverMark, from); m != std::string_view::npos;
       m = notes.find(kDriverMark, m + 1))
    if (m < 2 || notes.substr(m - 2, 2) != kCrLf) return m;
  return std::string_view::npos;
}

// Where the next line break stands from `from` on: a CR LF or its stored
// form "/&&/", whichever comes first (`len` its length); npos when none.
size_t NextBreak(std::string_view notes, size_t from, size_t& len) {
  const char* p = notes.data();
  const size_t n = notes.size();
  for (size_t i = from; i < n; ++i) {
#if defined(__SSE2__)
    // To the next CR or "/" sixteen bytes a step, while as many are left.
    const __m128i cr = _mm_set1_epi8('\r'), slash = _mm_set1_epi8('/');
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      if (const int bits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, slash)))) {
        i += static_cast<size_t>(std::countr_zero(static_cast<unsigned>(bits)));
        break;
      }
    }
    if (i >= n) break;
#endif
    if (p[i] == '\r') {
      if (i + 1 < n && p[i + 1] == '\n') {
        len = 2;
        return i;
      }
    } else if (p[i] == '/' && notes.substr(i, kStoredBreak.size()) == kStoredBreak) {
      len = kStoredBreak.size();
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

ServiceNotes ParseNotes(std::string_view notes, bool knowsLeido) {
  ServiceNotes n;
  ParseNotesInto(notes, n, knowsLeido);
  return n;
}

void ParseNotesInto(std::string_view notes, ServiceNotes& n, bool knowsLeido) {
  // New notes, the room of their texts and lists kept.
  n.Demora = 0;
  n.Leido = false;
  n.Chofer.clear();
  for (std::vector<std::string>* list : {&n.Gastos, &n.Cobros, &n.Servicios, &n.Remotos}) list->clear();
  n.Texto.clear();
  n.OdometroInicial = n.OdometroLlegada = n.OdometroFinal = 0;
  // Lines end at a CR LF or a "/&&/", each break found from the left as a
  // translation of the stored form would find it.  A driver mark
  // "·Chofer: ..." may follow a comment on the same line: each one starts
  // a line of its own.  Any other "·" is plain text, so the notes that
  // FormatNotes writes read back as they were.  The lines are read in
  // place.
  size_t mark = NextLooseMark(notes, 0);
  size_t from = 0;
  while (from < notes.size()) {
    size_t len = 0;
    size_t end = NextBreak(notes, from, len);
    size_t next = end == std::string_view::npos ? notes.size() : end + len;
    if (end == std::string_view::npos) end = notes.size();
    while (mark != std::string_view::npos && mark < from) mark = NextLooseMark(notes, mark + 1);
    if (mark != std::string_view::npos && mark < end) {
      // The line ends before the mark, which begins the next one.
      end = mark;
      next = mark;
      mark = NextLooseMark(notes, mark + 1);
    }
    if (end > from) ApplyLine(n, notes.substr(from, end - from), knowsLeido);
    from = next;
  }
}

std::string FormatNotes(ServiceNotes& n) {
  std::string t;
  FormatNotesInto(n, t);
  return t;
}

void FormatNotesInto(ServiceNotes& n, std::string& t) {
  if (!n.Texto.empty() && !n.Texto.ends_with(kCrLf)) n.Texto.append(kCrLf);
  t.clear();
  t.reserve(n.Texto.size() + 160);
  t += n.Texto;
  t += "Demora: ";
  t += std::to_string(n.Demora);
  t += "\r\n";
  FormatConcepts(t, n.Remotos, "Remoto.");
  FormatConcepts(t, n.Servicios, "Servicio.");
  FormatConcepts(t, n.Cobros, "Cobro.");
  FormatConcepts(t, n.Gastos, "Gasto.");
  t += n.Leido ? "Leido: SI\r\n" : "Leido: NO\r\n";
  for (auto [label, value] : {std::pair<const char*, int32_t>{"Odometro.Inicial: ", n.OdometroInicial},
                              {"Odometro.Llegada: ", n.OdometroLlegada},
                              {"Odometro.Final: ", n.OdometroFinal}}) {
    t += label;
    t += std::to_string(value);
    t += "\r\n";
  }
  t += "Chofer: ";
  t += n.Chofer;
  t += "\r\n";
}

}  // namespace ModOstrevo
