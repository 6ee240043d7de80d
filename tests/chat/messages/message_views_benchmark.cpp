// A 500-message chat at 390 x 844 (Markdown answers with code blocks, lists
// and a table, one photo) in a lazy stack inside a scroll view, laid out and
// drawn: the first screen, then scroll steps. The baseline is the same chat
// with each message as plain text in a rounded bubble, measured in the same
// run; the ratio says what the rich rendering costs on top of it.
// Then one 50 KB Markdown answer parsed, laid out and drawn in its message
// view, against cmark-gfm's own HTML rendering of the same text: drawn into
// a new snapshot picture (with what such a picture of an empty screen costs
// alone), and arriving in a window that keeps its picture between frames.
// How the baselines are timed: the plain chat is measured in the same way
// right after the rich one; cmark-gfm's HTML takes turns with each of our
// runs, warm (one untimed run, then the mean of 10), since a single call right
// after a screen is drawn costs up to 2.5 times as much.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchmark_timing.h"
#include "chat/messages/message_view.h"
#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "graphics/bitmap.h"
#include "markdown_baseline.h"
#include "render/node_snapshot.h"
#include "render/window_host.h"
#include "swiftui/hosting_controller.h"
#include "swiftui/view_graph.h"
#include "temporary_folder.h"
#include "uikit/window.h"

namespace tz {
namespace {

using testing::median;
using testing::millis;
using testing::steadyMillis;

constexpr int kMessages = 500;

std::string answerText(int i) {
  const std::string n = std::to_string(i);
  switch (i % 10) {
    case 1:
      return "Here is a **function** for step " + n +
             ":\n\n```python\ndef area(width, height):\n    # rectangle\n    return width * "
             "height\n\nprint(area(3, 4))\n```\n\nIt returns `12` for those values.";
    case 3:
      return "| Option | Cost | Notes |\n|---|---:|---|\n| A | 10 | fast |\n| B | 25 | "
             "*reliable* |\n| C | " +
             n + " | see [docs](https://example.com) |";
    case 5:
      return "Steps:\n\n1. Open the file\n2. Edit line " + n +
             "\n   - keep the header\n   - drop the footer\n3. Save\n\n> Remember to commit.";
    case 7:
      return "## Summary " + n +
             "\n\nThe ~~old~~ new approach keeps *everything* in one place and avoids "
             "copying data between the two services, which is what made it slow before.";
    default:
      return "Answer " + n +
             ": a paragraph of ordinary prose that wraps over two or three lines of the bubble, "
             "with `inline code` and a **strong** word.";
  }
}

// Appends to a copy (GCC 12 warns falsely about "text" + std::string).
std::string numbered(const char* prefix, int number) {
  std::string text = prefix;
  text += std::to_string(number);
  return text;
}

std::vector<Message> makeChat(const ImageAttachment& photo) {
  std::vector<Message> messages;
  for (int i = 0; i < kMessages; ++i) {
    Message message;
    message.id = numbered("M", i);
    message.role = i % 2 == 0 ? Message::Role::user : Message::Role::model;
    message.text = message.role == Message::Role::user
                       ? numbered("Question ", i) + ": how does this work?"
                       : answerText(i);
    if (i == kMessages - 4) message.image = photo;
    messages.push_back(std::move(message));
  }
  return messages;
}

// The baseline row: the text as it is, in a rounded bubble.
struct PlainRow {
  Message message;
  ui::View body(ui::Context&) const {
    const bool mine = message.role == Message::Role::user;
    const ui::View bubble = ui::Text(message.text)
                                .font(Font::systemFont(16))
                                .padding(EdgeInsets{9, 14, 9, 14})
                                .background(ui::RoundedRectangle(16).fill(
                                    mine ? Color::fromRGB(0x3478F6) : Color::white(0.9)))
                                .layoutPriority(1);
    return ui::HStack(0.0, mine ? std::vector<ui::View>{ui::Spacer(0), bubble}
                                : std::vector<ui::View>{bubble, ui::Spacer(0)})
        .padding(ui::Edges::horizontal(), 15);
  }
};

struct ChatScreen {
  std::vector<Message> messages;
  bool rich = true;
  ui::View body(ui::Context&) const {
    const bool richRows = rich;
    ui::View rows = ui::ForEach(
        messages, [](const Message& m) { return m.id; },
        [richRows](const Message& m) -> ui::View {
          if (richRows) return MessageView{m, Chat::Source::chat(), false, {}};
          return PlainRow{m};
        });
    return ui::ScrollView(ui::LazyVStack(ui::HorizontalAlignment::leading, 10.0, {rows}));
  }
};

void settle() {
  for (int i = 0; i < 3; ++i) {
    WorkerPool::shared().waitUntilIdle();
    MainQueue::shared().runUntilIdle();
  }
}

struct Figures {
  double firstScreen = 0;  // build, lay out and draw the top of the chat
  double scrollStep = 0;   // scroll 120 points, lay out and draw
};

Figures measure(const std::vector<Message>& messages, bool rich) {
  Figures figures;
  std::vector<double> first;
  for (int run = 0; run < 3; ++run) {
    first.push_back(millis([&] {
      ui::ViewGraph graph(ChatScreen{messages, rich}, {390, 844}, {47, 0, 34, 0});
      settle();
      renderGraphToImage(graph, 2);
    }));
  }
  figures.firstScreen = median(first);

  ui::ViewGraph graph(ChatScreen{messages, rich}, {390, 844}, {47, 0, 34, 0});
  settle();
  std::vector<double> steps;
  for (int step = 0; step < 40; ++step) {
    steps.push_back(millis([&] {
      graph.scrollWheel({195, 400}, 0, 120);
      settle();
      renderGraphToImage(graph, 2);
    }));
  }
  figures.scrollStep = median(steps);
  return figures;
}

// One answer, each run with a new text so no parse is reused: parsed, laid
// out and drawn, against cmark-gfm's HTML of the same text.
void measureLongAnswer() {
  const std::string base = testing::fiftyKilobyteAnswer();
  std::vector<double> ours;
  std::vector<double> html;
  for (int run = 0; run < 5; ++run) {
    Message message;
    message.id = numbered("L", run);
    message.role = Message::Role::model;
    message.text = base + "Run " + std::to_string(run) + ".";
    ours.push_back(millis([&] {
      ui::ViewGraph graph(ChatScreen{{message}, true}, {390, 844}, {47, 0, 34, 0});
      settle();
      renderGraphToImage(graph, 2);
    }));
    html.push_back(steadyMillis([&] {
      volatile std::size_t size = testing::cmarkHtml(message.text).size();
      (void)size;
    }));
  }
  // What drawing any screen into a new snapshot picture costs by itself.
  std::vector<double> empty;
  for (int run = 0; run < 5; ++run) {
    ui::ViewGraph graph(ui::View(Color::white()), {390, 844}, {47, 0, 34, 0});
    settle();
    empty.push_back(millis([&] { renderGraphToImage(graph, 2); }));
  }
  const double a = median(ours);
  const double b = median(html);
  std::printf("\n%zu-byte Markdown answer, milliseconds (median of 5)\n", base.size());
  std::printf("%-34s %10.2f\n", "parsed, laid out and drawn", a);
  std::printf("%-34s %10.2f\n", "cmark-gfm HTML, steady (baseline)", b);
  std::printf("%-34s %9.2fx\n", "ratio", a / b);
  std::printf("%-34s %10.2f\n", "a new snapshot picture alone", median(empty));
}

// The same answers arriving in a window, which draws into the picture it
// keeps between frames: from the empty chat, the answer's screen is built,
// laid out and drawn.
// Runs last: the window drives the main queue on the real clock.
void measureLongAnswerInWindow() {
  const std::string base = testing::fiftyKilobyteAnswer();
  auto window = std::make_shared<UIWindow>(Rect(0, 0, 390, 844));
  window->setRootViewController(std::make_shared<UIHostingController>(ChatScreen{{}, true}));
  window->setOverrideUserInterfaceStyle(UIUserInterfaceStyle::light);
  window->makeKeyAndVisible();
  WindowHost host(window);
  host.show();
  host.drawPendingFrame();
  std::vector<double> ours;
  std::vector<double> html;
  for (int run = 0; run < 5; ++run) {
    Message message;
    message.id = numbered("W", run);
    message.role = Message::Role::model;
    message.text = base + "Window run " + std::to_string(run) + ".";
    // The answer arrives on the empty chat: the previous run's screen is
    // put away first, outside the timing.
    window->setRootViewController(std::make_shared<UIHostingController>(ChatScreen{{}, true}));
    settle();
    host.drawPendingFrame();
    ours.push_back(millis([&] {
      window->setRootViewController(
          std::make_shared<UIHostingController>(ChatScreen{{message}, true}));
      settle();
      host.drawPendingFrame();
    }));
    html.push_back(steadyMillis([&] {
      volatile std::size_t size = testing::cmarkHtml(message.text).size();
      (void)size;
    }));
  }
  const double a = median(ours);
  const double b = median(html);
  std::printf("%-34s %10.2f\n", "in a window, its picture kept", a);
  std::printf("%-34s %10.2f\n", "cmark-gfm HTML, steady (baseline)", b);
  std::printf("%-34s %9.2fx\n", "ratio", a / b);
}

Image photo() {
  auto bitmap = Bitmap::make(1024, 768);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x)
      bitmap->setPixel(
          x, y,
          PixelBGRA{static_cast<std::uint8_t>(x / 4), static_cast<std::uint8_t>(y / 3), 120, 255});
  return Image(bitmap, 1);
}

}  // namespace
}  // namespace tz

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("TEZMO_RUNNING_TESTS", "1", 0);
  // The window draws at 2 pixels a point, as the snapshots do.
  setenv("QT_SCALE_FACTOR", "2", 0);
  QGuiApplication app(argc, argv);
  tz::MainQueueTestScope queue;
  tz::testing::TemporaryFolder folder;
  tz::setDataRootOverride(folder.path());
  const tz::ImageAttachment attachment =
      tz::ImageAttachment::withId("BE7C4A11-0000-4000-8000-000000000001", {1024, 768});
  const auto file = attachment.path.confinedPath();
  std::filesystem::create_directories(file.parent_path());
  tz::FileManager::writeAtomically(file, tz::photo().pngData());

  const auto messages = tz::makeChat(attachment);
  const tz::Figures rich = tz::measure(messages, true);
  const tz::Figures plain = tz::measure(messages, false);
  std::printf("500-message chat, 390 x 844, laid out and drawn at 2x, milliseconds (median)\n");
  std::printf("%-34s %10s %10s %8s\n", "", "messages", "baseline", "ratio");
  std::printf("%-34s %10.2f %10.2f %7.2fx\n", "first screen (build, layout, draw)",
              rich.firstScreen, plain.firstScreen, rich.firstScreen / plain.firstScreen);
  std::printf("%-34s %10.2f %10.2f %7.2fx\n", "scroll step of 120 points + draw", rich.scrollStep,
              plain.scrollStep, rich.scrollStep / plain.scrollStep);
  std::printf("baseline: the same messages as plain text in rounded bubbles\n");
  tz::measureLongAnswer();
  tz::measureLongAnswerInWindow();
  tz::setDataRootOverride(std::nullopt);
  return 0;
}
