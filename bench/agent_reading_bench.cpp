// The network agent's two readers of long texts, each against reading the
// same bytes with no parsing: the delay board's delays file (about 8 MB of
// zone lines) and an update server's file-list answer (about 8 MB of
// names).  Each *AgainstRaw benchmark measures both in every iteration and
// reports their ratio as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "apps/network_agent/delay_board/logic/delays_file.h"
#include "apps/network_agent/updates/logic/update_protocol.h"
#include "bench/bench_scratch.h"
#include "core/files/os_file.h"
#include "core/files/os_path.h"

namespace {

constexpr int kZones = 400000;  // about 7.9 MB
constexpr int kNames = 300000;  // about 8 MB

struct Files {
  std::string delays;  // suite texts
  std::string answer;
  size_t delaysBytes = 0;
  size_t answerBytes = 0;

  Files() {
    const std::string dir = ospath::SuiteForm(bench::ScratchFolder());
    delays = dir + "\\OstrevoDemoras.txt";
    answer = dir + "\\updatelistfiles.txt";
    std::string text;
    for (int i = 0; i < kZones; ++i)
      text += "Zona " + std::to_string(i) + "\t" + (i % 2 ? "00:15" : "01:30") + "\t\r\n";
    delaysBytes = text.size();
    osfile::WriteAtomic(delays, text);

    std::string body;
    for (int i = 0; i < kNames; ++i) body += "Cias\\Modulo" + std::to_string(i) + "\\Programa.exe\r\n";
    const std::string head =
        "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\n\r\n";
    answerBytes = head.size() + body.size();
    osfile::WriteAtomic(answer, head + body);
  }
};

const Files& Data() {
  static const Files f;
  return f;
}

void Raw(const std::string& file) {
  std::string content;
  osfile::ReadAll(file, content);
  benchmark::DoNotOptimize(content.data());
}

void ReadDelays(const Files& f) {
  osfile::ReadStatus status;
  const auto rows = demoras::LoadDelaysFile(f.delays, status);
  benchmark::DoNotOptimize(rows.data());
}

void ReadFileList(const Files& f) {
  std::string raw;
  osfile::ReadAll(f.answer, raw);
  const auto names = updates::ReadFileList(updates::ReadAnswer(raw).body);
  benchmark::DoNotOptimize(names.data());
}

template <typename Read>
void AgainstRaw(benchmark::State& state, const std::string& file, size_t bytes, Read read) {
  using Clock = std::chrono::steady_clock;
  Clock::duration raw{}, parsed{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    Raw(file);
    const auto t1 = Clock::now();
    read();
    const auto t2 = Clock::now();
    raw += t1 - t0;
    parsed += t2 - t1;
  }
  bench::ReportAgainst(state, "raw", raw, "read", parsed);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_DelaysFileAgainstRaw(benchmark::State& state) {
  const Files& f = Data();
  AgainstRaw(state, f.delays, f.delaysBytes, [&f] { ReadDelays(f); });
}
BENCHMARK(BM_DelaysFileAgainstRaw)->Unit(benchmark::kMillisecond);

void BM_FileListAnswerAgainstRaw(benchmark::State& state) {
  const Files& f = Data();
  AgainstRaw(state, f.answer, f.answerBytes, [&f] { ReadFileList(f); });
}
BENCHMARK(BM_FileListAnswerAgainstRaw)->Unit(benchmark::kMillisecond);

}  // namespace
