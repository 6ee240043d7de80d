// Side by side in one run: a 50 KB Markdown answer parsed and styled against
// cmark-gfm's own HTML rendering of the same text (BM_MarkdownVsCmarkHtml
// prints the ratio), and ten formulas typeset cold (engine start included),
// warm (engine loaded, cache empty) and from the cache.
// How the baseline is timed: in each iteration ours and cmark-gfm's HTML take
// turns, each with one untimed run before its 20 timed runs, so neither is
// charged for the caches and heap the other left behind.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "markdown_baseline.h"
#include "text/markdown_style.h"
#include "text/tex_renderer.h"

namespace tz {
namespace {

// One untimed run first, then the mean of `runs`.
template <typename Fn>
double secondsPerRun(Fn fn, int runs) {
  fn();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_MarkdownVsCmarkHtml(benchmark::State& state) {
  const std::string text = testing::fiftyKilobyteAnswer();
  const MarkdownTheme theme = MarkdownTheme::gitHub();
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    ours = secondsPerRun(
        [&] { benchmark::DoNotOptimize(styleMarkdown(parseMarkdown(text), theme)); }, 20);
    baseline = secondsPerRun([&] { benchmark::DoNotOptimize(testing::cmarkHtml(text)); }, 20);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["ours_ms"] = ours * 1000;
  state.counters["cmark_html_ms"] = baseline * 1000;
  state.counters["ratio"] = ours / baseline;
}
BENCHMARK(BM_MarkdownVsCmarkHtml)->Iterations(5)->Unit(benchmark::kMillisecond);

const std::vector<std::string>& tenFormulas() {
  static const std::vector<std::string> formulas = {
      "\\frac{a}{b}",
      "\\sqrt{x^2+1}",
      "x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}",
      "\\int_0^1 x^2\\,dx = \\frac{1}{3}",
      "\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}",
      "e^{i\\pi} + 1 = 0",
      "\\lim_{x \\to 0} \\frac{\\sin x}{x} = 1",
      "\\begin{pmatrix} 1 & 2 \\\\ 3 & 4 \\end{pmatrix}",
      "a^2 + b^2 = c^2",
      "\\binom{n}{k} = \\frac{n!}{k!(n-k)!}"};
  return formulas;
}

void typesetAll(TexRenderer& renderer) {
  for (const std::string& tex : tenFormulas()) {
    benchmark::DoNotOptimize(renderer.renderAndWait({tex, false}));
  }
}

void BM_TenFormulas(benchmark::State& state) {
  double cold = 0, warm = 0, hit = 0;
  for (auto _ : state) {
    cold = secondsPerRun(
        [] {
          TexRenderer renderer;
          typesetAll(renderer);
        },
        1);
    TexRenderer renderer;
    typesetAll(renderer);
    warm = secondsPerRun(
        [&] {
          renderer.clearCache();
          typesetAll(renderer);
        },
        3);
    hit = secondsPerRun([&] { typesetAll(renderer); }, 100) / 10;
  }
  state.counters["cold_ms"] = cold * 1000;
  state.counters["warm_ms"] = warm * 1000;
  state.counters["cache_hit_us"] = hit * 1e6;
  state.counters["warm_per_hit"] = warm / 10 / hit;
}
BENCHMARK(BM_TenFormulas)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tz

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
