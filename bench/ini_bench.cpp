// INI load, query of every key and save of a large file, against reading
// and writing the same bytes with no parsing.  BM_IniAgainstRaw measures
// both in each iteration and reports the ratio as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cls_ini.h"
#include "core/os_file.h"

namespace {

constexpr int kSections = 5000;
constexpr int kKeys = 10;

struct Fixture {
  std::string path;
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> keys;  // section, key

  Fixture() {
    char tmpl[] = "/tmp/ostrevo-ini-bench-XXXXXX";
    path = std::string(::mkdtemp(tmpl)) + "/grande.ini";
    for (int s = 0; s < kSections; ++s) {
      std::string section = "Servicio " + std::to_string(s);
      bytes += "[" + section + "]\r\n";
      for (int k = 0; k < kKeys; ++k) {
        std::string key = "Clave " + std::to_string(k);
        bytes += key + "=Valor de la clave " + std::to_string(k) + " en " + section + "\r\n";
        keys.emplace_back(section, key);
      }
      bytes += "\r\n";
    }
    osfile::WriteAtomic(path, bytes);
  }
  ~Fixture() {
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
  }
};

Fixture& Data() {
  static Fixture f;
  return f;
}

void RawOnce(const Fixture& f) {
  std::string content;
  osfile::ReadAll(f.path, content);
  benchmark::DoNotOptimize(content.data());
  osfile::WriteAtomic(f.path, content);
}

void IniOnce(const Fixture& f, int iteration) {
  clsINI ini;
  ini.ReadIniFile(f.path);
  size_t total = 0;
  for (const auto& [section, key] : f.keys) {
    std::string k = key;
    total += ini.ReadFrom(section, k, "").size();
  }
  benchmark::DoNotOptimize(total);
  // One changed value so that the save writes the whole file.
  std::string k = "Clave 0";
  ini.WriteTo("Servicio 0", k, iteration % 2 ? "Valor de la clave 0 en Servicio 0" : "otro");
  ini.WriteIniFile();
}

void BM_RawReadWrite(benchmark::State& state) {
  const Fixture& f = Data();
  for (auto _ : state) RawOnce(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_RawReadWrite)->Unit(benchmark::kMillisecond);

void BM_IniLoadQuerySave(benchmark::State& state) {
  const Fixture& f = Data();
  int i = 0;
  for (auto _ : state) IniOnce(f, i++);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
  state.counters["keys"] = static_cast<double>(f.keys.size());
}
BENCHMARK(BM_IniLoadQuerySave)->Unit(benchmark::kMillisecond);

void BM_IniAgainstRaw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const Fixture& f = Data();
  Clock::duration raw{}, ini{};
  int i = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    RawOnce(f);
    auto t1 = Clock::now();
    IniOnce(f, i++);
    auto t2 = Clock::now();
    raw += t1 - t0;
    ini += t2 - t1;
  }
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  const double n = static_cast<double>(state.iterations());
  state.counters["raw_ms"] = ms(raw) / n;
  state.counters["ini_ms"] = ms(ini) / n;
  state.counters["ini_over_raw"] = ms(raw) > 0 ? ms(ini) / ms(raw) : 0;
}
BENCHMARK(BM_IniAgainstRaw)->Unit(benchmark::kMillisecond);

}  // namespace
