#pragma once
// The user's locale as the date, money and pause members read it, and the
// date text written in it.
#include <locale.h>

#include <ctime>
#include <string>

namespace datetime_detail {

// What the suite asks of the user's locale, read from the environment
// (LC_NUMERIC and LC_TIME) at first use and kept until ReloadUserFacts.
// The locale is never installed as the process locale: other code reading
// or writing numbers keeps the "C" conventions.
struct LocaleFacts {
  locale_t loc = static_cast<locale_t>(0);
  char decimal = '.';
  std::string thousands;      // one character, or empty when none
  std::string dateOrder;      // "dd/mm/yyyy" and the like
  std::string dateSeparator;  // of the short date format
  LocaleFacts() = default;
  LocaleFacts(const LocaleFacts&) = delete;
  LocaleFacts& operator=(const LocaleFacts&) = delete;
  ~LocaleFacts();
};
const LocaleFacts& UserFacts();
// Reads the environment's locale again.
void ReloadUserFacts();

locale_t UserLocale();

// The user's decimal separator as one suite character.
char DecimalChar();

// A local time as the user's locale writes a date and time: the short date
// (its order and separator, four-digit year), a blank and the long time;
// the date alone at exactly midnight.
std::string DateGeneralText(const std::tm& tm);

}  // namespace datetime_detail
