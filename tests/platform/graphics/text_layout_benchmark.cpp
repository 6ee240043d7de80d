// Text laid out in lines 358 points wide (a chat bubble) at 17 points: one
// unbroken run (a base64 blob) and ordinary words (paragraphs of about a
// hundred words) of 100 KB, 1 MB and 16 MiB, the largest answer the model
// client accepts. Each prints its time per KB next to Qt laying out 10 KB of
// the same words with one QTextLayout (the baseline, `ratio`), and next to
// the 100 KB text of its kind (`per_kb_vs_100kb`: flat within 2x means the
// cost grows linearly), and how much the process grew while the layout
// lives (`held_mb`, the text itself included).
// With `--lay-out FILE` it times one layout of that file's text instead.
// How the baselines are timed: in each iteration the 10 KB baseline and the
// 100 KB text are timed right after the text (one untimed run, then the mean
// of several), so all see the same process state.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFont>
#include <QGuiApplication>
#include <QTextLayout>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "benchmark_timing.h"
#include "graphics/detail/qt_bridge.h"
#include "graphics/font_families.h"
#include "graphics/text_layout.h"
#include "unbroken_text.h"

namespace tz {
namespace {

using testing::millis;
using testing::steadyMillis;
using testing::unbrokenText;

constexpr double kWidth = 358;
constexpr std::size_t kKilobyte = 1024;

TextAttributes bubbleText() {
  TextAttributes attributes;
  attributes.font = Font::systemFont(17);
  return attributes;
}

std::string wordsText(std::size_t bytes) {
  static const char* const kWords[] = {"the",    "model", "answered", "with",  "a",
                                       "longer", "text",  "than",     "usual", "today,",
                                       "which",  "is",    "fine",     "for",   "everyone."};
  std::string text;
  std::uint32_t state = 777;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    state = state * 1664525u + 1013904223u;
    text += kWords[(state >> 24) % 15];
    text += i % 100 == 99 ? '\n' : ' ';
  }
  text.resize(bytes);
  return text;
}

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Milliseconds to lay the text out; `held` (when given) is how much the
// process grew while the layout lives.
double layOut(const std::string& text, double* held = nullptr) {
  TextLayoutOptions options;
  options.width = kWidth;
  const AttributedString attributed(text, bubbleText());
  const double before = residentMegabytes();
  std::optional<TextLayout> layout;
  const double ms = millis([&] { layout.emplace(attributed, options); });
  benchmark::DoNotOptimize(layout->size());
  if (held) *held = residentMegabytes() - before;
  return ms;
}

// Qt alone: one QTextLayout over the text, lines wrapped at the width.
double qtLayOut(const QString& text, const QFont& font) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  double height = 0;
  while (true) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(kWidth);
    height += line.height();
  }
  layout.endLayout();
  return height;
}

void layOutBenchmark(benchmark::State& state, std::string (*make)(std::size_t)) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::string text = make(bytes);
  const std::string small = make(100 * kKilobyte);
  const std::string base = wordsText(10 * kKilobyte);
  const QString qtBase = QString::fromStdString(base);
  const QFont font = detail::toQFont(Font::systemFont(17));
  layOut(small);  // fonts and caches warm
  double ms = 0, smallMs = 0, baseMs = 0, grown = 0;
  for (auto _ : state) {
    ms = layOut(text, &grown);
    smallMs = steadyMillis([&] { layOut(small); }, 3);
    baseMs = steadyMillis([&] { benchmark::DoNotOptimize(qtLayOut(qtBase, font)); }, 10);
  }
  const double perKb = ms / (static_cast<double>(bytes) / kKilobyte);
  const double smallPerKb = smallMs / 100;
  const double basePerKb = baseMs / 10;
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["ms"] = ms;
  state.counters["us_per_kb"] = perKb * 1000;
  state.counters["qt_10kb_words_us_per_kb"] = basePerKb * 1000;
  state.counters["ratio"] = perKb / basePerKb;
  state.counters["per_kb_vs_100kb"] = perKb / smallPerKb;
  state.counters["held_mb"] = grown;
}

void BM_UnbrokenRun(benchmark::State& state) { layOutBenchmark(state, unbrokenText); }
BENCHMARK(BM_UnbrokenRun)
    ->Arg(100 * kKilobyte)
    ->Arg(1000 * kKilobyte)
    ->Arg(16 * kKilobyte * kKilobyte)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Words(benchmark::State& state) { layOutBenchmark(state, wordsText); }
BENCHMARK(BM_Words)
    ->Arg(100 * kKilobyte)
    ->Arg(1000 * kKilobyte)
    ->Arg(16 * kKilobyte * kKilobyte)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// `--lay-out FILE`: prints the milliseconds one whole layout of the file's
// text takes in a bubble, fonts warm, for a window benchmark to compare with.
int layOutFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  layOut(wordsText(100 * kKilobyte));
  std::printf("%.0f\n", layOut(text));
  return 0;
}

}  // namespace
}  // namespace tz

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  // The app's fonts: their shaping costs more than the fallback's.
  tz::setFontFamilies(tz::FontFamilies{{"Inter"}, {"DejaVu Sans Mono"}});
  if (argc == 3 && std::string(argv[1]) == "--lay-out") return tz::layOutFile(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
