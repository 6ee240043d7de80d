// Opens a saved 500-message chat (Markdown answers with code blocks, lists and
// a table, one photo) in the chat screen at 390 x 844 and draws its first
// frame, then scrolls from the end to the top and back in steps of 120
// points, laying out and drawing each frame. Prints every frame's time. The
// baseline, measured in the same run, is the same screen opened on a chat of
// two messages, and a redraw of an unmoved frame for the scroll steps.
// Then the same chat in a real window at 2x: a wheel step (three lines of
// 16 points) as the window draws it, against the same step drawing the
// whole window again, both in this run. Last, changes in the chat screen in
// the window at 100 and 2,000 messages (chat_update_benchmark.cpp).
// How the baselines are timed: each in the same process state as what it is
// set against. The small chat and the large one are opened in turn, three
// times each (medians); the unmoved frame is redrawn 20 times right after the
// scroll (median); window steps alternate between drawn as the window does
// and drawn whole (medians of 60 each).
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark_timing.h"
#include "chat/conversation_view/chat_scene_view.h"
#include "chat_benchmark_chats.h"
#include "chat_update_benchmark.h"
#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "render/node_snapshot.h"
#include "render/window_host.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "swiftui/view_graph.h"
#include "temporary_folder.h"
#include "uikit/window.h"

namespace tz {
namespace {

using testing::millis;
using testing::percentile;

void settle(const ChatHistory& history) {
  for (int i = 0; i < 3; ++i) {
    history.waitForFileWork();
    WorkerPool::shared().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }
}

std::shared_ptr<ChatHistory> startHistory() {
  return std::make_shared<ChatHistory>(FilePath::chatMetas(), ChatHistory::Services{});
}

// Loads the chat from its file, shows it and draws the first frame.
double openToFirstFrame(const std::string& id, std::unique_ptr<ui::ViewGraph>& graph) {
  auto history = startHistory();
  settle(*history);
  auto services = std::make_shared<ChatScreenServices>();
  services->openChats = std::make_shared<OpenChats>();
  return millis([&] {
    std::optional<Chat> loaded;
    history->loadChat(id, [&](std::optional<Chat> chat) { loaded = std::move(chat); });
    settle(*history);
    graph = std::make_unique<ui::ViewGraph>(ui::View(ChatSceneView(
                                                *loaded, [] {}, services)),
                                            Size{390, 844}, EdgeInsets{47, 0, 34, 0});
    settle(*history);
    renderGraphToImage(*graph, 2);
  });
}

struct WindowSteps {
  double shifted = 0;  // median wheel step as the window draws it
  double redrawn = 0;  // median wheel step drawing the whole window
  double share = 0;    // median share of the window drawn by a shifted step
  double pixelRatio = 0;
  std::size_t steps = 0;
};

// Wheel steps up from the end and back down in a real window, alternately
// drawn as the window does and drawn whole, so both see the same rows.
WindowSteps windowSteps(const Chat& chat) {
  auto services = std::make_shared<ChatScreenServices>();
  services->openChats = std::make_shared<OpenChats>();
  auto controller = std::make_shared<UIHostingController>(ui::View(ChatSceneView(
      chat, [] {}, services)));
  auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  WindowHost host(window, {"chat scroll benchmark", {390, 844}});
  host.show();
  MainQueue::shared().runUntilIdle();
  host.drawPendingFrame();
  WindowSteps result;
  for (QWindow* shown : QGuiApplication::topLevelWindows()) {
    if (shown->isVisible()) result.pixelRatio = shown->devicePixelRatio();
  }
  std::vector<double> shifted, redrawn, shares;
  const auto step = [&](double dy, bool whole) {
    const double ms = millis([&] {
      window->sendScrollWheel({{195, 400}, 0, dy, 0, false});
      MainQueue::shared().runUntilIdle();
      if (whole) window->setNeedsDisplay();
      host.drawPendingFrame();
    });
    (whole ? redrawn : shifted).push_back(ms);
    if (!whole) shares.push_back(host.lastFrame().drawnArea / (390.0 * 844));
  };
  for (int i = 0; i < 60; ++i) step(-48, i % 2 == 1);
  for (int i = 0; i < 60; ++i) step(48, i % 2 == 1);
  result.shifted = percentile(shifted, 0.5);
  result.redrawn = percentile(redrawn, 0.5);
  result.share = percentile(shares, 0.5);
  result.steps = shifted.size() + redrawn.size();
  host.close();
  return result;
}

}  // namespace
}  // namespace tz

int main(int argc, char** argv) {
  using namespace tz;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEZMO_RUNNING_TESTS", "1", 0);
  setenv("QT_SCALE_FACTOR", "2", 1);
  QGuiApplication app(argc, argv);
  MainQueueTestScope queue;
  testing::TemporaryFolder folder;
  setDataRootOverride(folder.path());

  const ImageAttachment attachment = ImageAttachment::make(testing::photo(), Files::live());
  // --updates-only: just the changes in a window (for profiling them).
  if (argc > 1 && std::string_view(argv[1]) == "--updates-only") {
    testing::runChatUpdateBenchmark(attachment);
    setDataRootOverride(std::nullopt);
    return 0;
  }
  const Chat big = testing::makeChat(500, attachment);
  const Chat small = testing::makeChat(2, attachment);
  {
    auto history = startHistory();
    settle(*history);
    history->save(big);
    history->save(small);
    settle(*history);
  }

  std::unique_ptr<ui::ViewGraph> graph;
  std::vector<double> firstBig;
  std::vector<double> firstSmall;
  for (int run = 0; run < 3; ++run) {
    firstSmall.push_back(openToFirstFrame(small.id(), graph));
    firstBig.push_back(openToFirstFrame(big.id(), graph));
  }

  // From the end (where the chat opens) to the top and back.
  std::vector<double> frames;
  // The top of the list, in the window: it stops moving at either end.
  const auto listTop = [&] { return ui::findType(*graph, "LazyVStack")->frame.minY(); };
  const auto scrollFrame = [&](double dy, bool& moved) {
    const double before = listTop();
    const double ms = millis([&] {
      graph->scrollWheel({195, 400}, 0, dy);
      MainQueue::shared().runUntilIdle();
      renderGraphToImage(*graph, 2);
    });
    moved = listTop() != before;
    return ms;
  };
  for (bool moved = true; moved && frames.size() < 1000;) {
    const double ms = scrollFrame(-120, moved);
    if (moved) frames.push_back(ms);
  }
  const std::size_t up = frames.size();
  for (bool moved = true; moved && frames.size() < 2 * up + 5;) {
    const double ms = scrollFrame(120, moved);
    if (moved) frames.push_back(ms);
  }
  std::vector<double> still;
  for (int i = 0; i < 20; ++i) still.push_back(millis([&] { renderGraphToImage(*graph, 2); }));

  std::printf("chat screen, 500 saved messages, 390 x 844 drawn at 2x, milliseconds\n");
  std::printf("%-40s %10s %10s %8s\n", "", "500", "baseline", "ratio");
  const double big50 = percentile(firstBig, 0.5);
  const double small50 = percentile(firstSmall, 0.5);
  std::printf("%-40s %10.2f %10.2f %7.2fx\n", "open to first frame (median of 3)", big50, small50,
              big50 / small50);
  const double median = percentile(frames, 0.5);
  const double still50 = percentile(still, 0.5);
  std::printf("%-40s %10.2f %10.2f %7.2fx\n", "scroll frame, 120 points (median)", median, still50,
              median / still50);
  std::printf("%-40s %10.2f\n", "scroll frame (95th percentile)", percentile(frames, 0.95));
  std::printf("%-40s %10.2f\n", "scroll frame (slowest)", percentile(frames, 1.0));
  std::printf("%-40s %10zu of %zu\n", "scroll frames over 16 ms",
              static_cast<std::size_t>(
                  std::count_if(frames.begin(), frames.end(), [](double ms) { return ms > 16; })),
              frames.size());
  std::printf("baseline: opening a chat of two messages; redrawing an unmoved frame\n");
  std::printf("every scroll frame (up, then down):");
  for (std::size_t i = 0; i < frames.size(); ++i)
    std::printf("%s%.1f", i % 20 ? " " : "\n  ", frames[i]);
  std::printf("\n");
  graph.reset();

  // The window switches the main queue to the real clock: last.
  const WindowSteps steps = windowSteps(big);
  std::printf("\nwheel step in the window, 500 messages, 390 x 844 at %gx, milliseconds (median)\n",
              steps.pixelRatio);
  std::printf("%-40s %10.2f\n", "picture shifted, strip drawn", steps.shifted);
  std::printf("%-40s %10.2f\n", "whole window drawn (baseline)", steps.redrawn);
  std::printf("%-40s %9.2fx\n", "shifted / whole window", steps.shifted / steps.redrawn);
  std::printf("%-40s %9.1f%%\n", "share of the window drawn", steps.share * 100);
  std::printf("%-40s %10zu\n", "steps", steps.steps);
  testing::runChatUpdateBenchmark(attachment);
  setDataRootOverride(std::nullopt);
  return 0;
}
