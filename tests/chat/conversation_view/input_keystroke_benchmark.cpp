// A keystroke in the chat screen's input bar, in a real window (390 x 844
// points at the screen's pixel ratio), timed from the key to the frame the
// window draws for it: the field holding 100 KB pasted (ordinary words in
// lines, and one unbroken run), the caret at its end, against the same
// keystroke in an empty field as the baseline. Also a caret blink's frame in
// the empty field against the caret's rectangle.
// How the baseline is timed: both fields are open at once in two windows and
// take turns key by key, so both see the same process state; each key is
// taken back with Backspace (untimed) before the next.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchmark_timing.h"
#include "chat/conversation_view/chat_scene_view.h"
#include "chat/conversation_view/chat_screen_services.h"
#include "chat/conversation_view/open_chats.h"
#include "chat_benchmark_chats.h"
#include "dispatch/main_queue.h"
#include "foundation/data_root.h"
#include "render/window_host.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/inspection.h"
#include "temporary_folder.h"
#include "uikit/pasteboard.h"
#include "uikit/touch_driver.h"
#include "uikit/window.h"
#include "unbroken_text.h"
#include "window_settle.h"

namespace tz {
namespace {

using testing::millis;
using testing::settle;
using testing::unbrokenText;

constexpr std::size_t kPasted = 100 * 1024;
constexpr int kKeys = 40;

// Lines of ordinary words, as a pasted log or document brings them.
std::string wordsText(std::size_t bytes) {
  static const char* const kWords[] = {"the",    "model", "answered", "with",  "a",
                                       "longer", "text",  "than",     "usual", "today,"};
  std::string text;
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    text += kWords[(i * 7 + i / 10) % 10];
    text += i % 14 == 13 ? '\n' : ' ';
  }
  text.resize(bytes);
  return text;
}

// The chat screen of a short chat in a window, its input focused and
// holding `text` pasted (nothing for an empty text).
struct Screen {
  std::shared_ptr<ChatScreenServices> services;
  std::shared_ptr<UIHostingController> controller;
  std::shared_ptr<UIWindow> window;
  std::unique_ptr<WindowHost> host;

  Screen(const Chat& chat, const std::string& text) {
    services = std::make_shared<ChatScreenServices>();
    services->openChats = std::make_shared<OpenChats>();
    controller = std::make_shared<UIHostingController>(ui::View(ChatSceneView(
        chat, [] {}, services)));
    window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    host = std::make_unique<WindowHost>(window,
                                        WindowHostOptions{"input keystroke benchmark", {390, 844}});
    host->show();
    MainQueue::shared().runUntilIdle();
    host->drawPendingFrame();
    settle(*host, 0.3);
    const ui::Node* editor = ui::findType(controller->graph(), "TextEditor");
    if (!editor) throw std::runtime_error("no input editor");
    // The touch driver steps the virtual clock.
    MainQueue::shared().useVirtualClock();
    TouchDriver(window).tap(editor->frame.center());
    MainQueue::shared().useRealClock();
    settle(*host, 0.1);
    if (!text.empty()) {
      UIPasteboard::general().setString(text);
      window->sendKeyEvent({KeyCode::character, "v", KeyModifiers::control()});
      settle(*host, 0.5);
    }
  }

  std::size_t shownBytes() const {
    const ui::Node* editor = ui::findType(controller->graph(), "TextEditor");
    return editor ? ui::contentOf<ui::TextInputContent>(*editor).text.size() : 0;
  }

  // One character typed at the end, to the frame drawn for it; then taken
  // back (untimed), so the field keeps what it held. Each key is another
  // letter: no text shown before comes back, and no layout of an earlier
  // frame serves it.
  double keystroke() {
    static const std::string kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::string letter(1, kLetters[static_cast<std::size_t>(typed++) % kLetters.size()]);
    const double ms = millis([&] {
      updates.push_back(millis([&] {
        window->sendKeyEvent({KeyCode::character, letter});
        MainQueue::shared().runUntilIdle();
      }));
      host->drawPendingFrame();
    });
    shares.push_back(host->lastFrame().drawnArea / (390.0 * 844));
    window->sendKeyEvent({KeyCode::backspace, ""});
    MainQueue::shared().runUntilIdle();
    host->drawPendingFrame();
    return ms;
  }
  int typed = 0;
  std::vector<double> updates;  // of each keystroke: the update before drawing
  std::vector<double> shares;   // of the window drawn for each keystroke
};

const Chat& shortChat() {
  static const Chat chat =
      testing::makeChat(4, ImageAttachment::make(testing::photo(), Files::live()));
  return chat;
}

void keystrokes(benchmark::State& state, const std::string& pasted) {
  Screen empty(shortChat(), "");
  Screen full(shortChat(), pasted);
  if (full.shownBytes() != pasted.size()) {
    state.SkipWithError("the paste did not reach the field");
    return;
  }
  std::vector<double> ours, baseline;
  for (auto _ : state) {
    for (int i = 0; i < kKeys; ++i) {
      baseline.push_back(empty.keystroke());
      ours.push_back(full.keystroke());
    }
  }
  const double median = testing::median(ours);
  const double base = testing::median(baseline);
  state.counters["bytes"] = static_cast<double>(pasted.size());
  state.counters["key_to_frame_ms"] = median;
  state.counters["key_to_frame_p90_ms"] = testing::percentile(ours, 0.9);
  state.counters["empty_field_ms"] = base;
  state.counters["ratio"] = median / base;
  state.counters["update_ms"] = testing::median(full.updates);
  state.counters["drawn_share"] = testing::median(full.shares);
  state.counters["empty_field_drawn_share"] = testing::median(empty.shares);
  state.counters["empty_field_update_ms"] = testing::median(empty.updates);
}

// A caret blink of the focused empty field, at rest on the real clock, as
// the window's own event loop draws it: what its frames draw (square points)
// against the caret's own rectangle, and the updates of the screen's views
// meanwhile. Frames are read as the loop draws them, a few milliseconds
// apart; `unread_frames` counts those that came too close to be read apart.
void BM_CaretBlinkFrame(benchmark::State& state) {
  Screen screen(shortChat(), "");
  const ui::Node* editor = ui::findType(screen.controller->graph(), "TextEditor");
  const auto& content = ui::contentOf<ui::TextInputContent>(*editor);
  if (!content.caretOffset || !content.textLayout) {
    state.SkipWithError("the field shows no caret");
    return;
  }
  const Rect caret = content.textLayout->caretRect(*content.caretOffset);
  std::vector<double> drawn, blurred;
  std::uint64_t unread = 0;
  const std::uint64_t updates = screen.controller->graph().updateCount();
  for (auto _ : state) {
    std::uint64_t seen = screen.host->lastFrame().sequence;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2600);
    while (std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const WindowHostFrame& frame = screen.host->lastFrame();
      if (frame.sequence != seen) {
        unread += frame.sequence - seen - 1;
        seen = frame.sequence;
        drawn.push_back(frame.drawnArea);
        blurred.push_back(frame.blurredArea);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (drawn.empty()) {
    state.SkipWithError("the caret drew no frame");
    return;
  }
  state.counters["blink_frames"] = static_cast<double>(drawn.size());
  state.counters["unread_frames"] = static_cast<double>(unread);
  state.counters["blink_drawn_pt2"] = testing::median(drawn);
  state.counters["blink_blurred_pt2"] = testing::median(blurred);
  state.counters["caret_pt2"] = caret.width() * caret.height();
  state.counters["updates"] =
      static_cast<double>(screen.controller->graph().updateCount() - updates);
}
BENCHMARK(BM_CaretBlinkFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWith100KBOfWords(benchmark::State& state) {
  keystrokes(state, wordsText(kPasted));
}
BENCHMARK(BM_KeystrokeWith100KBOfWords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWith100KBUnbroken(benchmark::State& state) {
  keystrokes(state, unbrokenText(kPasted));
}
BENCHMARK(BM_KeystrokeWith100KBUnbroken)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_KeystrokeWithTenShortLines(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "short line\n";
  keystrokes(state, text);
}
BENCHMARK(BM_KeystrokeWithTenShortLines)->Iterations(1)->Unit(benchmark::kMillisecond);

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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  setDataRootOverride(std::nullopt);
  return 0;
}
