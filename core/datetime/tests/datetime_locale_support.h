#pragma once
// Runs a test body under a given locale of the environment, restoring the
// one CTest set.  The suite reads the locale once, so each switch asks for
// it to be read again.
#include <stdlib.h>

#include <optional>
#include <string>

#include "core/datetime/adds_datetime.h"

class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) {
    if (const char* v = ::getenv("LC_ALL")) old_ = v;
    ::setenv("LC_ALL", name, 1);
    AddsDateTime::ReloadUserLocale();
  }
  ~ScopedLocale() {
    if (old_)
      ::setenv("LC_ALL", old_->c_str(), 1);
    else
      ::unsetenv("LC_ALL");
    AddsDateTime::ReloadUserLocale();
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  std::optional<std::string> old_;
};

// True when the environment's locale (as CTest set it) writes a decimal comma.
inline bool CommaLocale() {
  const char* v = ::getenv("LC_ALL");
  return v && std::string(v).rfind("es_", 0) == 0;
}
