#pragma once
// Small readers shared by the line and file codecs.
#include <algorithm>
#include <string>
#include <string_view>

#include "core/adds_core.h"
#include "core/base/adds_error.h"

namespace ModOstrevo::detail {

// A time as the stored forms hold it: a date text of the user's locale, or
// a stamp; anything that neither reading accepts is no time (0).
inline DateTime LenientTime(std::string_view text) {
  // An empty field and the usual stamp of the files, read at once.
  if (text.empty()) return DateTime();
  if (const std::optional<DateTime> plain = AddsCore::ReadPlainStamp(text)) return *plain;
  // A stamp is never a date text: skip the locale's reading for it.
  bool stamp =
      text.size() >= 12 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (stamp) return AddsCore::ReadStamp(text).value_or(DateTime());
  const std::string t(text);
  DateTime value;
  if (AddsCore::Var_IsDate(t, &value)) return value;
  return AddsCore::ReadStamp(t).value_or(DateTime());
}

// "origin|destination|locality": cut at the first two bars; false (nothing
// written) when the text holds fewer than two.
inline bool SplitZones(std::string_view text, std::string& origin, std::string& destination,
                       std::string& rest) {
  size_t first = text.find('|');
  if (first == std::string_view::npos) return false;
  size_t second = text.find('|', first + 1);
  if (second == std::string_view::npos) return false;
  origin = text.substr(0, first);
  destination = text.substr(first + 1, second - first - 1);
  rest = text.substr(second + 1);
  return true;
}

}  // namespace ModOstrevo::detail
