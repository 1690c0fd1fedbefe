#pragma once
// Helpers of the service data tests.
#include <string>

#include "core/adds_core.h"
#include "core/os_file.h"

inline std::string Fixture(const std::string& name) {
  std::string content;
  osfile::ReadAll(std::string(OSTREVO_FIXTURES) + "/" + name, content);
  return content;
}

// "12,5" or "12.5", as the running locale writes the amount.
inline std::string Dec(const std::string& whole, const std::string& decimals = "") {
  return decimals.empty() ? whole : whole + AddsCore::Win_LocaleDecimalSeparator() + decimals;
}

inline DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return DateTime::FromParts(y, mo, d, h, mi, s);
}

// The fields of a line, each as written before its TAB, plus what follows
// the last TAB.
inline std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
    out.push_back(line.substr(start, tab - start));
    start = tab + 1;
  }
  out.push_back(line.substr(start));
  return out;
}
