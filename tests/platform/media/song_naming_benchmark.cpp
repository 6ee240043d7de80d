// How often song search names a wrong song under heavy noise (5 dB SNR),
// next to how often it names the right one under moderate noise (10 dB):
// catalogues of 50 generated songs, 60 excerpts of 4 s and 30 songs of 12 s
// that are not in the catalogue at each level, streamed through the session
// the way the app listens (11,025 Hz, 2,048-frame buffers). A false name is
// an excerpt given another song's name or a song not in the catalogue given
// any. The argument seeds the catalogue and the other songs; 9000 is a set
// the match rules were not chosen on. The former bar (no share of the
// query's spans) runs over the same audio as the baseline.
#include <benchmark/benchmark.h>

#include <future>
#include <string>

#include "song_recognition_trial.h"

namespace tz {
namespace {

constexpr std::size_t kExcerpts = 60;
constexpr std::size_t kUnrelatedSongs = 30;

struct Naming {
  testing::RecognitionTrial at10;
  testing::RecognitionTrial at5;
  std::size_t unrelatedNamedAt10 = 0;
  std::size_t unrelatedNamedAt5 = 0;

  std::size_t falseNamesAt5() const { return at5.foundWrong + unrelatedNamedAt5; }
  std::size_t falseNamesAt10() const { return at10.foundWrong + unrelatedNamedAt10; }
};

Naming measure(const testing::GeneratedCatalogue& catalogue, std::uint64_t unrelatedSeed,
               const SongSessionRules& rules) {
  Naming naming;
  naming.at10 = testing::runRecognitionTrial(catalogue, kExcerpts, 10, 4, rules);
  naming.at5 = testing::runRecognitionTrial(catalogue, kExcerpts, 5, 4, rules);
  naming.unrelatedNamedAt10 =
      testing::namedUnrelatedSongs(catalogue, kUnrelatedSongs, 12, 10, unrelatedSeed, rules);
  naming.unrelatedNamedAt5 =
      testing::namedUnrelatedSongs(catalogue, kUnrelatedSongs, 12, 5, unrelatedSeed, rules);
  return naming;
}

void report(benchmark::State& state, const std::string& prefix, const Naming& naming) {
  state.counters[prefix + "false_names_5dB"] = static_cast<double>(naming.falseNamesAt5());
  state.counters[prefix + "right_10dB"] = static_cast<double>(naming.at10.foundRight);
  state.counters[prefix + "false_names_10dB"] = static_cast<double>(naming.falseNamesAt10());
  state.counters[prefix + "right_5dB"] = static_cast<double>(naming.at5.foundRight);
}

void BM_FalseNamesAtFiveDecibelsBesideMatchesAtTen(benchmark::State& state) {
  const auto seed = static_cast<std::uint64_t>(state.range(0));
  const testing::GeneratedCatalogue catalogue = testing::makeGeneratedCatalogue(50, 11025, seed);
  const std::uint64_t unrelatedSeed = seed * 1000 + 900000;
  SongSessionRules former;
  former.match.minimumSpreadShare = 0;
  Naming current;
  Naming baseline;
  for (auto _ : state) {
    auto formerRun =
        std::async(std::launch::async, [&] { return measure(catalogue, unrelatedSeed, former); });
    current = measure(catalogue, unrelatedSeed, {});
    baseline = formerRun.get();
  }
  report(state, "", current);
  report(state, "former_", baseline);
}
BENCHMARK(BM_FalseNamesAtFiveDecibelsBesideMatchesAtTen)
    ->Arg(6000)
    ->Arg(7000)
    ->Arg(9000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace
}  // namespace tz
