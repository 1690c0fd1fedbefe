// The user's regional settings: separators and the short-date order, read
// from the environment's POSIX locale once, at first use, and again only
// when asked (every date and amount parsed looks them up).
#include "core/datetime/datetime_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/text_tools.h"
#include "core/base/win1252.h"
#include "core/datetime/adds_datetime.h"
#include "core/datetime/datetime_number.h"

namespace datetime_detail {
namespace {

// Builds C + the environment's LC_NUMERIC and LC_TIME; a category whose
// setting names no installed locale stays "C".
locale_t BuildLocale() {
  locale_t loc = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  for (int mask : {LC_NUMERIC_MASK, LC_TIME_MASK}) {
    if (locale_t next = ::newlocale(mask, "", loc)) loc = next;
  }
  return loc;
}

// One character of the suite's code page for a locale text.  The narrow
// no-break space some locales group with has no place in the code page;
// the plain no-break space stands for it.
std::string SuiteChar(const char* utf8) {
  std::string s = utf8 ? utf8 : "";
  if (s == "\xE2\x80\xAF") return "\xA0";
  return win1252::FromUtf8(s);
}

// The leading whole number of a text, blanks skipped (0 when none).
long long LeadingNumber(const std::string& s) { return tools::LeadingWhole(s, {.stopAbove = 99999999}); }

bool IsAllDigits(const std::string& s) { return tools::AllDigits(tools::TrimBlanksView(s), false); }

const char* NameOf(long long v) {
  if (v == 25) return "dd";
  if (v == 8) return "mm";
  if (v == 58 || v == 1958) return "yyyy";
  return nullptr;
}

// The date order and separator of the locale's short date format.
void ReadDatePattern(locale_t loc, std::string& order, std::string& separator) {
  // 25 August 1958 in the user's short date format: each component's value
  // tells which part it is.
  std::tm tm{};
  tm.tm_year = 58;
  tm.tm_mon = 7;
  tm.tm_mday = 25;
  tm.tm_wday = 1;
  tm.tm_yday = 236;
  char buf[128];
  size_t n = ::strftime_l(buf, sizeof buf, ::nl_langinfo_l(D_FMT, loc), &tm, loc);
  std::string s = win1252::FromUtf8(std::string(buf, n));

  separator.clear();
  size_t head = s.size() < 5 ? s.size() : 5;
  for (size_t i = 0; i < head; ++i) {
    if (s[i] < '0' || s[i] > '9') {
      separator = s.substr(i, 1);
      break;
    }
  }
  if (separator.empty() && head == 5) separator = s.substr(4, 1);

  std::string parts[3];
  if (separator.empty()) {
    parts[0] = s;
  } else {
    size_t a = s.find(separator);
    size_t b = a == std::string::npos ? std::string::npos : s.find(separator, a + 1);
    parts[0] = s.substr(0, a);
    if (a != std::string::npos) parts[1] = s.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (b != std::string::npos) parts[2] = s.substr(b + 1);
  }
  long long values[3] = {LeadingNumber(parts[0]), IsAllDigits(parts[1]) ? LeadingNumber(parts[1]) : 8,
                         LeadingNumber(parts[2])};
  order.clear();
  for (int i = 0; i < 3; ++i) {
    if (const char* name = NameOf(values[i])) {
      order += name;
      if (i < 2) order += '/';
    }
  }
}

LocaleFacts* ReadFacts() {
  auto* f = new LocaleFacts;
  f->loc = BuildLocale();
  std::string dec = SuiteChar(::nl_langinfo_l(RADIXCHAR, f->loc));
  f->decimal = dec.empty() ? '.' : dec[0];
  f->thousands = SuiteChar(::nl_langinfo_l(THOUSEP, f->loc)).substr(0, 1);
  ReadDatePattern(f->loc, f->dateOrder, f->dateSeparator);
  return f;
}

std::mutex g_factsMutex;
std::atomic<const LocaleFacts*> g_facts{nullptr};

// Facts replaced by a reload stay alive: a caller may still hold them.
std::vector<std::unique_ptr<LocaleFacts>>& Retired() {
  static std::vector<std::unique_ptr<LocaleFacts>> retired;
  return retired;
}

}  // namespace

const LocaleFacts& UserFacts() {
  if (const LocaleFacts* f = g_facts.load(std::memory_order_acquire)) return *f;
  std::lock_guard<std::mutex> lock(g_factsMutex);
  if (!g_facts.load(std::memory_order_relaxed)) {
    LocaleFacts* f = ReadFacts();
    Retired().emplace_back(f);
    g_facts.store(f, std::memory_order_release);
  }
  return *g_facts.load(std::memory_order_relaxed);
}

void ReloadUserFacts() {
  std::lock_guard<std::mutex> lock(g_factsMutex);
  LocaleFacts* f = ReadFacts();
  Retired().emplace_back(f);
  g_facts.store(f, std::memory_order_release);
}

LocaleFacts::~LocaleFacts() {
  if (loc) ::freelocale(loc);
}

locale_t UserLocale() { return UserFacts().loc; }

char DecimalChar() { return UserFacts().decimal; }

std::string DateGeneralText(const std::tm& tm) {
  std::string sep;
  std::string order = AddsDateTime::Win_LocaleDatePattern(sep);  // "dd/mm/yyyy" and the like
  char part[16];
  std::string date;
  for (size_t i = 0; i < order.size();) {
    char c = order[i];
    size_t n = order.find_first_not_of(c, i);
    if (n == std::string::npos) n = order.size();
    if (c == 'd') {
      std::snprintf(part, sizeof part, "%02d", tm.tm_mday);
    } else if (c == 'm') {
      std::snprintf(part, sizeof part, "%02d", tm.tm_mon + 1);
    } else if (c == 'y') {
      std::snprintf(part, sizeof part, "%04d", tm.tm_year + 1900);
    } else {
      std::snprintf(part, sizeof part, "%s", sep.c_str());
    }
    date += part;
    i = n;
  }
  if (!tm.tm_hour && !tm.tm_min && !tm.tm_sec) return date;
  locale_t loc = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) loc = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  char buf[64];
  size_t len = ::strftime_l(buf, sizeof buf, ::nl_langinfo_l(T_FMT, loc), &tm, loc);
  ::freelocale(loc);
  return date + " " + win1252::FromUtf8(std::string(buf, len));
}

}  // namespace datetime_detail

using namespace datetime_detail;

std::string AddsDateTime::Win_LocaleDecimalSeparator() { return std::string(1, DecimalChar()); }

char AddsDateTime::LocaleDecimalChar() { return DecimalChar(); }

void AddsDateTime::ReloadUserLocale() { ReloadUserFacts(); }

std::string AddsDateTime::Win_LocaleThousandsSeparator() { return UserFacts().thousands; }

std::string AddsDateTime::Win_LocaleDatePattern(std::string& separator) {
  const LocaleFacts& f = UserFacts();
  separator = f.dateSeparator;
  return f.dateOrder;
}

std::string AddsDateTime::Win_LocaleDateSeparator() { return UserFacts().dateSeparator; }

std::string AddsDateTime::Win_LocaleDateFormat() { return UserFacts().dateOrder; }
