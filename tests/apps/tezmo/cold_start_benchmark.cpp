// Cold start of `tezmo --snapshot` to its written first frame, next to a bare
// Qt program that paints and saves one frame of the same size, in one run;
// each process's peak memory too. Prints the ratio of the two medians; the
// two programs take turns (see below).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchmark_timing.h"

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

// Runs the program to its end: wall time and peak resident memory.
Run runProcess(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

const std::string kOutput =
    (std::filesystem::temp_directory_path() / "tezmo-cold-start.png").string();

// The two programs take turns, after one untimed run of each (so both find
// their libraries and fonts in the page cache), and each figure is the
// median of its runs: neither is timed in a state the other set up.
void BM_TezmoSnapshotAgainstBareQt(benchmark::State& state) {
  const std::vector<std::string> bare = {BARE_FRAME_BINARY, kOutput};
  const std::vector<std::string> tezmo = {TEZMO_BINARY, "--snapshot", kOutput, "--screen", "chat"};
  if (!runProcess(bare).ok || !runProcess(tezmo).ok) {
    state.SkipWithError("a program failed");
    return;
  }
  std::vector<double> bareSeconds, tezmoSeconds;
  double barePeak = 0, tezmoPeak = 0;
  for (auto _ : state) {
    const Run baseline = runProcess(bare);
    const Run ours = runProcess(tezmo);
    if (!baseline.ok || !ours.ok) {
      state.SkipWithError("a program failed");
      return;
    }
    state.SetIterationTime(ours.seconds);
    bareSeconds.push_back(baseline.seconds);
    tezmoSeconds.push_back(ours.seconds);
    barePeak = std::max(barePeak, baseline.peakMegabytes);
    tezmoPeak = std::max(tezmoPeak, ours.peakMegabytes);
  }
  const double bareMedian = tz::testing::median(bareSeconds);
  const double tezmoMedian = tz::testing::median(tezmoSeconds);
  state.counters["bare_ms"] = bareMedian * 1000;
  state.counters["tezmo_ms"] = tezmoMedian * 1000;
  state.counters["x_bare"] = tezmoMedian / bareMedian;
  state.counters["bare_peak_MB"] = barePeak;
  state.counters["peak_MB"] = tezmoPeak;
}
BENCHMARK(BM_TezmoSnapshotAgainstBareQt)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
