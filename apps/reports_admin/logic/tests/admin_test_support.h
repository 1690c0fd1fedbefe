#pragma once
// Helpers of the administration program's tests.
#include <string>

#include "core/os_file.h"

inline std::string Fixture(const std::string& name) {
  std::string content;
  osfile::ReadAll(std::string(OSTREVO_FIXTURES) + "/" + name, content);
  return content;
}
