// Long texts in the chat, laid out on the worker: once their layouts have
// arrived the screen comes to rest, and meanwhile a text that was shown
// whole keeps showing all of it, at its height, in a frame that fits it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chat/conversation_view/chat_scene_view.h"
#include "chat_screen_fixture.h"
#include "dispatch/worker_pool.h"
#include "graphics/text_layout.h"
#include "render/window_host.h"
#include "snapshot_support.h"
#include "swiftui/hosting_controller.h"

namespace tz::testing {
namespace {

// Texts as users paste them and models answer them.
std::string pastedLog(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += "2026-12-15 05:30:" + std::to_string(10 + i % 50) + ".123 INFO worker[" +
            std::to_string(1000 + i % 97) + "]: request " + std::to_string(i) + " handled in " +
            std::to_string(i % 13) + " ms, status ok\n";
  }
  return text;
}

std::string codeBlock(int lines) {
  std::string text = "Here it is:\n\n```cpp\n";
  for (int i = 0; i < lines; ++i) {
    text += "    total_" + std::to_string(i) + " = combine(total_" + std::to_string(i + 1) +
            ", weights[" + std::to_string(i % 31) + "]);  // step\n";
  }
  return text + "```\n";
}

std::string codeLine(std::size_t bytes) {
  std::string line;
  for (int i = 0; line.size() < bytes; ++i) line += "v" + std::to_string(i) + "=f(" + "x);";
  return "A minified file:\n\n```js\n" + line.substr(0, bytes) + "\n```\n";
}

// Sentences in one paragraph (its lines break softly): one text.
std::string sentences(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i)
    text += "The model answered at length " + std::to_string(i) + (i % 9 == 8 ? ".\n" : ". ");
  return text;
}

// Headings, prose, lists and code: many blocks, laid out in sections.
std::string steps(std::size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    text += "## Step " + n + "\n\nFirst we **load** file " + n +
            " and check its `dtypes`.\n\n1. Open it\n2. Convert the dates\n\n```python\ndf = "
            "read(\"data" +
            n + ".csv\")\n```\n\n";
  }
  return text;
}

std::string rightToLeft(std::size_t characters) {
  const std::vector<std::string> words = {"مرحبا", "بالعالم", "שלום", "עולם", "كتاب", "ספר"};
  std::string text;
  std::size_t count = 0;
  for (std::size_t i = 0; count < characters; ++i) {
    text += words[i % words.size()];
    text += i % 11 == 10 ? "\n" : " ";
    count += words[i % words.size()].size() / 2 + 1;
  }
  return text;
}

// Keeps every thread of the shared worker pool busy until released, so
// that work queued meanwhile (a long text's Markdown) waits.
class HeldWorkers {
 public:
  HeldWorkers() : gate_(std::make_shared<Gate>()) {
    const std::size_t threads = std::max<std::size_t>(2, std::thread::hardware_concurrency());
    for (std::size_t i = 0; i < threads; ++i) {
      WorkerPool::shared().async([gate = gate_] {
        std::unique_lock lock(gate->mutex);
        ++gate->holding;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->released; });
      });
    }
    std::unique_lock lock(gate_->mutex);
    gate_->changed.wait(lock, [&] { return gate_->holding == threads; });
  }
  ~HeldWorkers() { release(); }
  HeldWorkers(const HeldWorkers&) = delete;
  HeldWorkers& operator=(const HeldWorkers&) = delete;

  void release() {
    std::lock_guard lock(gate_->mutex);
    gate_->released = true;
    gate_->changed.notify_all();
  }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t holding = 0;
    bool released = false;
  };
  std::shared_ptr<Gate> gate_;
};

class ChatLongTextTest : public ChatScreenTest {
 protected:
  // Waits, without sleeping, until the worker pool's work (Markdown of long
  // texts) is done and the layout worker has done the layouts asked for so
  // far (one more, asked for now, comes after them), then runs what they
  // posted to the main queue.
  void awaitWorker() {
    WorkerPool::shared().waitUntilIdle();
    struct Done {
      std::mutex mutex;
      std::condition_variable changed;
      bool ready = false;
    };
    auto done = std::make_shared<Done>();
    TextLayoutOptions options;
    options.width = 200;
    static int markers = 0;  // a text of its own each time, never laid out before
    const AttributedString marker(std::string(TextLayout::kBackgroundMinimum, 'm') +
                                  std::to_string(++markers));
    const auto shown = TextLayout::makeSoon(marker, options, [done] {
      std::lock_guard lock(done->mutex);
      done->ready = true;
      done->changed.notify_all();
    });
    ASSERT_TRUE(shown->isPartial());
    std::unique_lock lock(done->mutex);
    ASSERT_TRUE(done->changed.wait_for(lock, std::chrono::minutes(3), [&] { return done->ready; }));
    lock.unlock();
    MainQueue::shared().runUntilIdle();
  }

  // Lets the worker's layouts arrive until an arrival no longer brings an
  // update; false when they never stop.
  bool comesToRest() {
    for (int round = 0; round < 8; ++round) {
      const std::uint64_t updates = graph->updateCount();
      awaitWorker();
      MainQueue::shared().advance(1);
      if (graph->updateCount() == updates && !graph->needsUpdate()) return true;
    }
    return false;
  }

  const ui::Node* answerBubble() const {
    const auto bubbles = ui::findAllNodes(
        *graph, [](const ui::Node& node) { return node.typeName == "MessageBubbleView"; });
    return bubbles.empty() ? nullptr : bubbles.back();
  }

  // The text views that show texts the worker lays out.
  std::vector<const ui::Node*> longTexts() const {
    return ui::findAllNodes(*graph, [](const ui::Node& node) {
      const auto* text = node.content ? node.content->as<ui::TextContent>() : nullptr;
      return text && text->textLayout && text->attributedText &&
             text->attributedText->length() >= TextLayout::kBackgroundMinimum;
    });
  }

  // Each long text shows a whole layout (of its text, or the one it showed
  // before while its text is laid out again) that its frame fits.
  void expectWholeTextsInTheirFrames(const std::string& when) const {
    const auto texts = longTexts();
    EXPECT_FALSE(texts.empty()) << when;
    for (const ui::Node* node : texts) {
      const auto& layout = ui::contentOf<ui::TextContent>(*node).textLayout;
      EXPECT_FALSE(layout->isPartial()) << when << ": only the beginning shown";
      EXPECT_NEAR(node->frame.height(), std::ceil(layout->size().height), 1)
          << when << ": a frame sized for another layout";
      EXPECT_LE(layout->size().width, node->frame.width() + 1) << when;
    }
  }
};

TEST_F(ChatLongTextTest, AChatOfALongTextComesToRestOnceItsLayoutsArrive) {
  struct Case {
    const char* name;
    std::string question;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"a pasted log of 3,000 lines as the question", pastedLog(3000), "Read it."},
      {"a code block of 3,000 lines", "The code?", codeBlock(3000)},
      {"a code block of one 137 KB line", "The file?", codeLine(137 * 1024)},
      {"200,000 Arabic and Hebrew characters", "Translate it.", rightToLeft(200'000)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Chat chat = longChat(1);
    chat.messages.push_back(userMessage(test.question));
    chat.messages.push_back(modelMessage(test.answer));
    chat.updateMetaMessage();
    showChat(makeViewModel(chat));
    if (comesToRest()) {
      EXPECT_FALSE(longTexts().empty());
      expectWholeTextsInTheirFrames("at rest");
      // Another update (a message below, a tab shown again) asks for nothing more.
      graph->update();
      const std::uint64_t updates = graph->updateCount();
      awaitWorker();
      MainQueue::shared().advance(1);
      EXPECT_EQ(graph->updateCount(), updates) << "a layout was asked for again";
      expectWholeTextsInTheirFrames("after another update");
    } else {
      ADD_FAILURE() << "the layouts arrive and are asked for again, for ever";
    }
    graph.reset();
    MainQueue::shared().advance(5);
  }
}

TEST_F(ChatLongTextTest, AHugeAnswerKeepsShowingAllOfItWhileLaidOutAgain) {
  std::string huge;
  for (int i = 0; huge.size() < 600'000; ++i)
    huge += "The model answered at length " + std::to_string(i) + (i % 9 == 8 ? ".\n" : ". ");
  Chat chat = longChat(1);
  chat.messages.push_back(userMessage("Tell me everything"));
  chat.messages.push_back(modelMessage(huge));
  chat.updateMetaMessage();
  auto model = makeViewModel(chat);
  showChat(model);
  ASSERT_TRUE(comesToRest());
  expectWholeTextsInTheirFrames("shown at start");
  ASSERT_TRUE(atEnd()) << distanceFromEnd();

  // A theme change colours the text anew: laid out again, all of it shows meanwhile.
  graph->setColorScheme(ui::ColorScheme::dark);
  MainQueue::shared().runUntilIdle();
  expectWholeTextsInTheirFrames("the theme changed");
  EXPECT_TRUE(atEnd()) << distanceFromEnd();
  ASSERT_TRUE(comesToRest());
  expectWholeTextsInTheirFrames("laid out in the new theme");
  for (const ui::Node* node : longTexts()) {
    const auto& content = ui::contentOf<ui::TextContent>(*node);
    EXPECT_EQ(content.textLayout->text(), *content.attributedText) << "the new colours in the end";
  }

  // A question and a short answer arriving below it.
  for (const Message& message : {userMessage("And in short?"), modelMessage("A short one.")}) {
    std::vector<Message> messages = model->messages.value();
    messages.push_back(message);
    model->messages.set(messages);
    MainQueue::shared().runUntilIdle();
    expectWholeTextsInTheirFrames("a message arrived");
  }
  ASSERT_TRUE(comesToRest());
  MainQueue::shared().advance(1);
  EXPECT_TRUE(atEnd()) << distanceFromEnd();
}

// How the text drawn in an area stands against what lies beneath it: the
// mean brightness of the pixels unlike the area's commonest colour (the
// ground), less the ground's; positive for light text on a dark ground.
double inkAgainstGround(const Image& image, const Rect& area) {
  const auto brightnessOf = [](const Color& c) { return (c.red() + c.green() + c.blue()) / 3; };
  std::map<int, int> counts;
  for (double y = area.minY(); y < area.maxY(); y += 0.5) {
    for (double x = area.minX(); x < area.maxX(); x += 0.5)
      ++counts[static_cast<int>(brightnessOf(colorAt(image, x, y)) * 64)];
  }
  const auto ground = std::max_element(counts.begin(), counts.end(),
                                       [](auto& a, auto& b) { return a.second < b.second; });
  const double groundBrightness = (ground->first + 0.5) / 64;
  double ink = 0;
  int inked = 0;
  for (double y = area.minY(); y < area.maxY(); y += 0.5) {
    for (double x = area.minX(); x < area.maxX(); x += 0.5) {
      const double b = brightnessOf(colorAt(image, x, y));
      if (std::abs(b - groundBrightness) < 0.25) continue;
      ink += b;
      ++inked;
    }
  }
  return inked < 200 ? 0 : ink / inked - groundBrightness;
}

// A huge answer in a desktop window follows the theme: after each switch,
// once the window rests, its text is drawn in the theme's colour (light on
// the dark bubble, dark on the light one), and no frame differs from the
// window drawn afresh.
TEST_F(ChatLongTextTest, AHugeAnswerInAWindowIsDrawnInEachThemesColour) {
  ScopedAppDrawing drawing;
  Chat chat = longChat(1);
  chat.messages.push_back(userMessage("Tell me everything"));
  static int answers = 0;  // a text of its own, never laid out before
  chat.messages.push_back(
      modelMessage(sentences(600'000) + "\n\nThat was theme answer " + std::to_string(++answers)));
  chat.updateMetaMessage();
  auto controller =
      std::make_shared<UIHostingController>(ui::View(ChatSceneView(
                                                         chat, [] {}, screenServices))
                                                .environment<ChatInputServicesKey>(inputServices));
  window->setRootViewController(controller);
  WindowHostOptions options{"long text theme", {390, 844}};
  options.redrawCheck = true;
  WindowHost host(window, options);
  host.show();
  MainQueue::shared().useVirtualClock();
  ui::ViewGraph& shown = controller->graph();
  // The worker's Markdown and layouts arrive and are drawn until one brings
  // no update.
  const auto settleInWindow = [&] {
    for (int round = 0; round < 8; ++round) {
      const std::uint64_t updates = shown.updateCount();
      awaitWorker();
      MainQueue::shared().advance(1);
      window->layoutIfNeeded();
      host.drawPendingFrame();
      if (shown.updateCount() == updates && !shown.needsUpdate()) return true;
    }
    return false;
  };
  ASSERT_TRUE(settleInWindow());
  const struct {
    UIUserInterfaceStyle style;
    const char* name;
    double sign;  // of the text's brightness against its bubble
  } themes[] = {{UIUserInterfaceStyle::light, "light", -1},
                {UIUserInterfaceStyle::dark, "dark", 1},
                {UIUserInterfaceStyle::light, "light again", -1}};
  for (const auto& theme : themes) {
    SCOPED_TRACE(theme.name);
    window->setOverrideUserInterfaceStyle(theme.style);
    ASSERT_TRUE(settleInWindow());
    const ui::Node* text = ui::findNode(shown, [](const ui::Node& node) {
      const auto* content = node.content ? node.content->as<ui::TextContent>() : nullptr;
      return content && content->attributedText &&
             content->attributedText->length() >= TextLayout::kBackgroundMinimum;
    });
    ASSERT_NE(text, nullptr);
    const Rect list = ui::findType(shown, "ScrollView")->frame;
    const Rect area = text->frame.intersection(list).insetBy(4, 40);
    ASSERT_GT(area.height(), 200) << "the answer fills the list";
    const std::filesystem::path shot = root / "theme.png";
    host.saveScreenshot(shot);
    const Image picture = Image::decode(FileManager::readData(shot));
    EXPECT_GT(theme.sign * inkAgainstGround(picture, area), 0.3) << "the text's colour";
    EXPECT_TRUE(noReportsIn(kRedrawCheckReports)) << "a frame differs from a fresh drawing";
    clearRecordedMisuse();
  }
  host.close();
}

// A pasted log read in the middle stays where it is read when the window is
// made narrower and wider: the line at the top of the list is still there
// once the log is laid out at the new width.
TEST_F(ChatLongTextTest, AResizeKeepsTheLineBeingReadAtTheTop) {
  Chat chat = longChat(1);
  chat.messages.push_back(userMessage(pastedLog(3000)));
  chat.messages.push_back(modelMessage("Read it."));
  chat.updateMetaMessage();
  showChat(makeViewModel(chat));
  ASSERT_TRUE(comesToRest());
  const auto list = [&] { return ui::findType(*graph, "ScrollView")->frame; };
  graph->scrollWheel(list().center(), 0, -30000);
  MainQueue::shared().runUntilIdle();
  MainQueue::shared().advance(1);
  ASSERT_TRUE(comesToRest());
  // The log's line at the top of the list: its first byte, where it lies.
  const auto lineAt = [&](double y) -> std::pair<std::size_t, Rect> {
    const auto texts = longTexts();
    if (texts.size() != 1) return {std::string::npos, {}};
    const auto& content = ui::contentOf<ui::TextContent>(*texts.front());
    const TextLayout& layout = *content.textLayout;
    const std::size_t offset = layout.offsetAt({0, y - content.textOrigin.y});
    const TextLine& line = layout.lines()[layout.lineIndexAt(offset)];
    return {line.start, line.frame.offsetBy(content.textOrigin.x, content.textOrigin.y)};
  };
  const auto where = [&](std::size_t offset) -> Rect {
    const auto& content = ui::contentOf<ui::TextContent>(*longTexts().front());
    const TextLayout& layout = *content.textLayout;
    return layout.lines()[layout.lineIndexAt(offset)].frame.offsetBy(content.textOrigin.x,
                                                                     content.textOrigin.y);
  };
  const std::size_t read = lineAt(list().minY() + 1).first;
  ASSERT_NE(read, std::string::npos);
  ASSERT_GT(read, 50'000u) << "read in the middle of the log";
  for (const double width : {300.0, 480.0, 390.0}) {
    SCOPED_TRACE(width);
    graph->setScreenSize({width, 844});
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(comesToRest());
    expectWholeTextsInTheirFrames("resized");
    const Rect line = where(read);
    EXPECT_NEAR(line.minY(), list().minY(), line.height())
        << "the line read is " << line.minY() - list().minY() << " points from the top";
  }
}

// A chat opened with a long answer shows the answer's beginning at the end
// of the list while its Markdown is prepared. The list stays at its end
// when the whole Markdown arrives and when its layouts do; a list scrolled
// up from the end is not moved.
TEST_F(ChatLongTextTest, AListAtItsEndStaysThereAsALongAnswerArrivesWhole) {
  struct Case {
    const char* name;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"600 KB of sentences in one paragraph", sentences(600'000)},
      {"600 KB of steps", steps(600'000)},
      {"1.5 MB of sentences in one paragraph", sentences(1'500'000)},
  };
  for (const Case& test : cases) {
    for (const bool scrolledUp : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (scrolledUp ? ", scrolled up" : ", at the end"));
      auto held = std::make_unique<HeldWorkers>();
      Chat chat = longChat(1);
      chat.messages.push_back(userMessage("Tell me everything"));
      // A text of its own each time: none prepared before.
      static int answers = 0;
      chat.messages.push_back(
          modelMessage(test.answer + "\n\nThat was answer " + std::to_string(++answers) + "."));
      chat.updateMetaMessage();
      showChat(makeViewModel(chat));
      MainQueue::shared().advance(1);
      ASSERT_NE(answerBubble(), nullptr);
      ASSERT_LT(answerBubble()->frame.height(), 20 * 844) << "the beginning shows meanwhile";
      ASSERT_TRUE(atEnd()) << distanceFromEnd();
      if (scrolledUp) {
        graph->scrollWheel(ui::findType(*graph, "ScrollView")->frame.center(), 0, -400);
        MainQueue::shared().runUntilIdle();
        MainQueue::shared().advance(1);
      }
      const double bubbleTop = answerBubble()->frame.minY();
      auto expectKept = [&](const std::string& when) {
        if (scrolledUp) {
          ASSERT_NE(answerBubble(), nullptr) << when;
          EXPECT_EQ(answerBubble()->frame.minY(), bubbleTop) << when << ": the list moved";
        } else {
          EXPECT_TRUE(atEnd()) << when << ": " << distanceFromEnd() << " points from the end";
        }
      };

      held->release();
      WorkerPool::shared().waitUntilIdle();
      MainQueue::shared().runUntilIdle();
      MainQueue::shared().advance(1);
      expectKept("the whole Markdown arrived");
      ASSERT_TRUE(comesToRest());
      EXPECT_GT(answerBubble()->frame.height(), 20 * 844) << "the whole answer shows";
      expectKept("at rest");
      graph.reset();
      held.reset();
      MainQueue::shared().advance(5);
    }
  }
}

}  // namespace
}  // namespace tz::testing
