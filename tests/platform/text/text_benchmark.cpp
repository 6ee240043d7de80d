// Side by side in one run: a 50 KB Markdown answer parsed and styled against
// cmark-gfm's own HTML rendering of the same text (BM_MarkdownVsCmarkHtml
// prints the ratio), and ten formulas typeset cold (engine start included),
// warm (engine loaded, cache empty) and from the cache.
#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/markdown_style.h"
#include "text/tex_renderer.h"

namespace tz {
namespace {

std::string fiftyKilobyteAnswer() {
  const std::string section =
      "## Step {n}: reading the data\n"
      "First we **load** the file with *pandas* and check the `dtypes`; see "
      "[the docs](https://pandas.example.org/read_csv) for options.\n\n"
      "1. Open the file\n"
      "   - check the header\n"
      "   - skip ~~bad~~ empty rows\n"
      "2. Convert the dates\n\n"
      "- [x] parsed\n- [ ] validated\n\n"
      "> Tip: keep the raw data untouched.\n\n"
      "```python\nimport pandas as pd\ndf = pd.read_csv(\"data.csv\", parse_dates=[\"day\"])\n"
      "print(df.describe())\n```\n\n"
      "| column | type | nulls |\n|:--|:--:|--:|\n| day | date | 0 |\n| amount | float | 3 |\n\n";
  std::string text;
  for (int n = 1; text.size() < 50 * 1024; ++n) text += section;
  return text;
}

std::string cmarkHtml(const std::string& text) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_VALIDATE_UTF8);
  for (const char* name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"}) {
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* document = cmark_parser_finish(parser);
  char* html =
      cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
  std::string result(html);
  free(html);
  cmark_node_free(document);
  cmark_parser_free(parser);
  return result;
}

template <typename Fn>
double secondsPerRun(Fn fn, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_MarkdownVsCmarkHtml(benchmark::State& state) {
  const std::string text = fiftyKilobyteAnswer();
  const MarkdownTheme theme = MarkdownTheme::gitHub();
  double ours = 0, baseline = 0;
  for (auto _ : state) {
    ours = secondsPerRun(
        [&] { benchmark::DoNotOptimize(styleMarkdown(parseMarkdown(text), theme)); }, 20);
    baseline = secondsPerRun([&] { benchmark::DoNotOptimize(cmarkHtml(text)); }, 20);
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
