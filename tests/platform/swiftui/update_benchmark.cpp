/*
 * Times a single view-graph update after one button press changes state, on a screen of a header
 * and a lazy list of 60 rows. A row's button makes it the selected row, which changes that row's
 * colours. Timing covers only the press and the main-queue run it triggers. Afterwards the
 * benchmark fails if any iteration failed to add an update, and it reports the node count as a
 * counter.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dispatch/main_queue.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"

namespace tz::ui {
namespace {

// A list screen of about 500 nodes: a header and 60 rows of an icon, two
// texts, a spacer and a button with padding and background.
struct BenchmarkScreen {
  View body(Context& context) const {
    auto selected = context.state(0);
    std::vector<int> indices(60);
    for (int i = 0; i < 60; ++i) indices[i] = i;
    View rows = ForEach(
        indices, [](int i) { return i; },
        [selected](int i) {
          const bool isSelected = *selected == i;
          return HStack(12, {RoundedRectangle(8)
                                 .fill(isSelected ? Color::fromRGB(0x007AFF) : Color::white(0.9))
                                 .frame(36, 36),
                             VStack(HorizontalAlignment::leading, 2,
                                    {Text("Conversation " + std::to_string(i))
                                         .font(Font::systemFont(17, FontWeight::semibold)),
                                     Text("The last message of this chat, long enough to wrap onto "
                                          "a second line")
                                         .font(Font::systemFont(13))
                                         .lineLimit(2)}),
                             Spacer(), Button("Open", [selected, i] { selected.set(i); })})
              .padding(EdgeInsets{8, 16, 8, 16})
              .background(View(isSelected ? Color::white(0.95) : Color::white()));
        });
    return VStack(0, {Text("History").font(Font::systemFont(28, FontWeight::heavy)).padding(20),
                      Divider(), ScrollView(LazyVStack(HorizontalAlignment::leading, 0, {rows}))});
  }
};

// Counts the node and all its descendants, recursively; run once on the first graph for the
// counter.
void countNodes(const Node& node, int& count) {
  ++count;
  for (const NodePtr& child : node.children) countNodes(*child, count);
}

void BM_UpdateAfterOneStateChange(benchmark::State& state) {
  MainQueueTestScope scope;
  ViewGraph graph(BenchmarkScreen{});
  int nodes = 0;
  countNodes(graph.root(), nodes);
  int row = 0;
  std::uint64_t updates = graph.updateCount();
  for (auto _ : state) {
    // One state change through a row's button (a different row each time),
    // then the update it schedules on the main queue.
    state.PauseTiming();
    // The buttons' first gesture actions are gathered from the current graph on each iteration,
    // with timing paused, so only the press and its update are measured.
    std::vector<std::function<void()>> actions;
    forEachNode(graph.root(), [&](const Node& node) {
      if (node.typeName == "Button") actions.push_back(node.interaction().gestures.front().action);
    });
    // The selection starts at 0 and row steps to 1 first, then cycles modulo the buttons found.
    // Each press therefore picks a row other than the one already selected.
    row = (row + 1) % static_cast<int>(actions.size());
    state.ResumeTiming();
    actions[row]();
    MainQueue::shared().runUntilIdle();
  }
  // Each timed iteration must add exactly one update, or the results are flagged as invalid.
  if (graph.updateCount() - updates != static_cast<std::uint64_t>(state.iterations()))
    state.SkipWithError("an iteration did not update");
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_UpdateAfterOneStateChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tz::ui

int main(int argc, char** argv) {
  // The last argument 0 keeps any value already set in the environment; the QGuiApplication is
  // created before the benchmarks run.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEZMO_RUNNING_TESTS", "1", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
