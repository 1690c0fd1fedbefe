// INI files through clsINI against plain reads and writes of the same
// bytes, every side timed by the wall clock in the same iterations:
//  - BM_IniLoadAgainstRawRead: loading a 50 MB file alone, against reading
//    its bytes; "x_raw" is the load's time over the read's, "peak_x_file"
//    the most memory the load held at once over the file's size;
//  - BM_IniLoadQuerySaveAgainstRaw: load, a query of every key and a save
//    (one value changed, so the whole file is written), against reading and
//    writing the bytes (temporary file, fsync, rename on both sides);
//  - BM_OneSectionManyKeys/n: a section of n keys loaded and every key
//    read, against loading it alone; linear when "x_load" stays flat as n
//    grows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "core/files/os_file.h"
#include "core/ini/cls_ini.h"

// The memory the program holds through operator new, and its peak since
// the last reset: the load's own peak, free of what the allocator keeps.
namespace {
std::atomic<size_t> g_live{0}, g_peak{0};
void Count(void* p) {
  if (!p) return;
  size_t now = g_live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void* Allocate(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  Count(p);
  return p;
}
void Release(void* p) {
  if (!p) return;
  g_live.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct File {
  std::string path;
  size_t size = 0;
  std::vector<std::pair<std::string, std::string>> keys;  // section, key
};

// Sections of ten keys until the file holds `bytes`.
File ManySections(size_t bytes) {
  File f;
  f.path = bench::ScratchFolder() + "/grande.ini";
  std::string text;
  for (int s = 0; text.size() < bytes; ++s) {
    std::string section = "Servicio " + std::to_string(s);
    text += "[" + section + "]\r\n";
    for (int k = 0; k < 10; ++k) {
      std::string key = "Clave " + std::to_string(k);
      text += key + "=Valor de la clave " + std::to_string(k) + " en " + section + "\r\n";
      f.keys.emplace_back(section, key);
    }
    text += "\r\n";
  }
  osfile::WriteAtomic(f.path, text);
  f.size = text.size();
  return f;
}

// One section of n keys.
File OneSection(int n) {
  File f;
  f.path = bench::ScratchFolder() + "/seccion" + std::to_string(n) + ".ini";
  std::string text = "[Abonados]\r\n";
  for (int k = 0; k < n; ++k) {
    std::string key = "Abonado " + std::to_string(k);
    text += key + "=Movil " + std::to_string(k % 97) + "|Zona " + std::to_string(k % 13) + "\r\n";
    f.keys.emplace_back("Abonados", key);
  }
  osfile::WriteAtomic(f.path, text);
  f.size = text.size();
  return f;
}

const File& Big() {
  static const File f = ManySections(50u << 20);
  return f;
}

// The file's bytes with nothing but open, fstat, read, close.
size_t RawRead(const File& f) {
  int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  ::fstat(fd, &st);
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  ::close(fd);
  benchmark::DoNotOptimize(bytes.data());
  return have;
}

size_t QueryAll(clsINI& ini, const File& f) {
  size_t total = 0;
  for (const auto& [section, key] : f.keys) {
    std::string k = key;
    total += ini.ReadFrom(section, k, "").size();
  }
  return total;
}

void BM_IniLoadAgainstRawRead(benchmark::State& state) {
  const File& f = Big();
  Clock::duration raw{}, load{};
  size_t peak = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(RawRead(f));
    auto t1 = Clock::now();
    const size_t before = g_live.load();
    g_peak.store(before);
    {
      clsINI ini;
      ini.ReadIniFile(f.path);
      benchmark::DoNotOptimize(ini.LineCount());
      auto t2 = Clock::now();
      raw += t1 - t0;
      load += t2 - t1;
    }
    peak = std::max(peak, g_peak.load() - before);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(f.size) / 1e6;
  state.counters["raw_MB/s"] = static_cast<double>(f.size) * n / Seconds(raw) / 1e6;
  state.counters["load_MB/s"] = static_cast<double>(f.size) * n / Seconds(load) / 1e6;
  state.counters["x_raw"] = Seconds(load) / Seconds(raw);
  state.counters["peak_x_file"] = static_cast<double>(peak) / static_cast<double>(f.size);
}
BENCHMARK(BM_IniLoadAgainstRawRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_IniLoadQuerySaveAgainstRaw(benchmark::State& state) {
  const File& f = Big();
  Clock::duration raw{}, ini{};
  int i = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      std::string content;
      osfile::ReadAll(f.path, content);
      osfile::WriteAtomic(f.path, content);
    }
    auto t1 = Clock::now();
    {
      clsINI buffer;
      buffer.ReadIniFile(f.path);
      benchmark::DoNotOptimize(QueryAll(buffer, f));
      // One changed value so that the save writes the whole file.
      std::string k = "Clave 0";
      buffer.WriteTo("Servicio 0", k, i++ % 2 ? "Valor de la clave 0 en Servicio 0" : "otro");
      buffer.WriteIniFile();
    }
    auto t2 = Clock::now();
    raw += t1 - t0;
    ini += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["keys"] = static_cast<double>(f.keys.size());
  state.counters["raw_MB/s"] = static_cast<double>(f.size) * n / Seconds(raw) / 1e6;
  state.counters["ini_MB/s"] = static_cast<double>(f.size) * n / Seconds(ini) / 1e6;
  state.counters["x_raw"] = Seconds(ini) / Seconds(raw);
}
BENCHMARK(BM_IniLoadQuerySaveAgainstRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_OneSectionManyKeys(benchmark::State& state) {
  const File f = OneSection(static_cast<int>(state.range(0)));
  Clock::duration load{}, all{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    {
      clsINI ini;
      ini.ReadIniFile(f.path);
      benchmark::DoNotOptimize(ini.LineCount());
    }
    auto t1 = Clock::now();
    {
      clsINI ini;
      ini.ReadIniFile(f.path);
      benchmark::DoNotOptimize(QueryAll(ini, f));
    }
    auto t2 = Clock::now();
    load += t1 - t0;
    all += t2 - t1;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["load_ms"] = Seconds(load) * 1000 / n;
  state.counters["load_and_read_ms"] = Seconds(all) * 1000 / n;
  state.counters["x_load"] = Seconds(all) / Seconds(load);
}
BENCHMARK(BM_OneSectionManyKeys)->Arg(8720)->Arg(17260)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
