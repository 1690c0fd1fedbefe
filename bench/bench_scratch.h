// A scratch folder for a benchmark's files, made on first use and removed
// when the program ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

inline const std::string& ScratchFolder() {
  struct Scratch {
    Scratch() {
      std::string tmpl = (std::filesystem::temp_directory_path() / "ostrevo-bench-XXXXXX").string();
      if (::mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~Scratch() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
  };
  static const Scratch scratch;
  return scratch.dir;
}

// The process's resident peak (since the start, or since the last reset
// through /proc/self/clear_refs), in MiB.
inline double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

}  // namespace bench
