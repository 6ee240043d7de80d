// Cold start of `tezmo --snapshot` to its written first frame, next to a bare
// Qt program that paints and saves one frame of the same size, in one run;
// each process's peak memory too. Prints the ratio of the two times.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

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

double gBareSeconds = 0;

void BM_BareQtFrame(benchmark::State& state) {
  double total = 0;
  double peak = 0;
  for (auto _ : state) {
    const Run run = runProcess({BARE_FRAME_BINARY, kOutput});
    if (!run.ok) state.SkipWithError("the bare program failed");
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    peak = std::max(peak, run.peakMegabytes);
  }
  gBareSeconds = total / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_BareQtFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_TezmoSnapshot(benchmark::State& state) {
  double total = 0;
  double peak = 0;
  for (auto _ : state) {
    const Run run = runProcess({TEZMO_BINARY, "--snapshot", kOutput, "--screen", "chat"});
    if (!run.ok) state.SkipWithError("tezmo --snapshot failed");
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    peak = std::max(peak, run.peakMegabytes);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peak;
  if (gBareSeconds > 0) state.counters["x_bare"] = mean / gBareSeconds;
}
BENCHMARK(BM_TezmoSnapshot)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
