// The user's regional settings: separators and the short-date order, read
// from the environment's POSIX locale.
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "core/adds_datetime.h"
#include "core/datetime_detail.h"
#include "core/win1252.h"

namespace datetime_detail {
namespace {

std::string EnvKey() {
  std::string key;
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"}) {
    const char* v = std::getenv(name);
    key += v ? v : "";
    key += '\n';
  }
  return key;
}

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

}  // namespace

locale_t UserLocale() {
  static std::mutex mutex;
  static std::string key;
  static locale_t loc = static_cast<locale_t>(0);
  std::lock_guard<std::mutex> lock(mutex);
  std::string now = EnvKey();
  if (!loc || now != key) {
    if (loc) ::freelocale(loc);
    loc = BuildLocale();
    key = now;
  }
  return loc;
}

char DecimalChar() {
  std::string s = SuiteChar(::nl_langinfo_l(RADIXCHAR, UserLocale()));
  return s.empty() ? '.' : s[0];
}

}  // namespace datetime_detail

using namespace datetime_detail;

std::string AddsDateTime::Win_LocaleDecimalSeparator() { return std::string(1, DecimalChar()); }

std::string AddsDateTime::Win_LocaleThousandsSeparator() {
  std::string s = SuiteChar(::nl_langinfo_l(THOUSEP, UserLocale()));
  return s.substr(0, 1);
}

namespace {

// The leading whole number of a text, blanks skipped (0 when none).
long long LeadingNumber(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

bool IsAllDigits(const std::string& s) {
  std::string t = s;
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

const char* NameOf(long long v) {
  if (v == 25) return "dd";
  if (v == 8) return "mm";
  if (v == 58 || v == 1958) return "yyyy";
  return nullptr;
}

}  // namespace

std::string AddsDateTime::Win_LocaleDatePattern(std::string& separator) {
  // 25 August 1958 in the user's short date format: each component's value
  // tells which part it is.
  locale_t loc = UserLocale();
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
  std::string order;
  for (int i = 0; i < 3; ++i) {
    if (const char* name = NameOf(values[i])) {
      order += name;
      if (i < 2) order += '/';
    }
  }
  return order;
}

std::string AddsDateTime::Win_LocaleDateSeparator() {
  std::string sep;
  Win_LocaleDatePattern(sep);
  return sep;
}

std::string AddsDateTime::Win_LocaleDateFormat() {
  std::string sep;
  return Win_LocaleDatePattern(sep);
}
