// A Google Benchmark program with one sound benchmark and one that reports
// an error, as a benchmark does when what it measures did not happen.
#include <benchmark/benchmark.h>

namespace {

void BM_Sound(benchmark::State& state) {
  int sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum += 1);
}
BENCHMARK(BM_Sound)->Iterations(10);

void BM_NothingToMeasure(benchmark::State& state) {
  state.SkipWithError("the caret drew no frame");
  for (auto _ : state) {
  }
}
BENCHMARK(BM_NothingToMeasure)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
