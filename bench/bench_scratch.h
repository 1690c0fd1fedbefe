// A scratch folder for a benchmark's files, made on first use and removed
// when the program ends.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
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

// The average time of each side over the iterations and their ratio, as
// the counters "<base>_ms", "<measured>_ms" and "<measured>_over_<base>".
inline void ReportAgainst(benchmark::State& state, const std::string& base,
                          std::chrono::steady_clock::duration baseTime, const std::string& measured,
                          std::chrono::steady_clock::duration measuredTime) {
  auto ms = [](std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  const double n = static_cast<double>(state.iterations());
  state.counters[base + "_ms"] = ms(baseTime) / n;
  state.counters[measured + "_ms"] = ms(measuredTime) / n;
  state.counters[measured + "_over_" + base] = ms(baseTime) > 0 ? ms(measuredTime) / ms(baseTime) : 0;
}

}  // namespace bench
