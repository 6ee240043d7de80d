#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/messages/markdown_preparation.h"
#include "chat/messages/markdown_sections.h"
#include "graphics/text_layout.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "text/markdown_style.h"
#include "uikit/system_colors.h"

namespace tz::testing {
namespace {

// One step of a long answer: a heading, prose, lists, a quote, code and a
// table, numbered so that each step's texts can be told apart.
std::string step(int n) {
  const std::string number = std::to_string(n);
  return "## Step " + number +
         ": reading the data\n"
         "First we **load** the file with *pandas* and check the `dtypes`; see "
         "[the docs](https://pandas.example.org/read_csv) for options.\n\n"
         "1. Open file " +
         number +
         "\n   - check the header\n   - skip ~~bad~~ empty rows\n2. Convert the dates\n\n"
         "- [x] parsed\n- [ ] validated\n\n"
         "> Tip: keep the raw data untouched.\n\n"
         "```python\nimport pandas as pd\ndf = pd.read_csv(\"data" +
         number +
         ".csv\")\nprint(df.describe())\n```\n\n"
         "| column | type | nulls |\n|:--|:--:|--:|\n| day | date | 0 |\n| amount | float | " +
         number + " |\n\n";
}

std::string answer(int steps) {
  std::string text;
  for (int n = 1; n <= steps; ++n) text += step(n);
  return text;
}

// A chat of one answer in a scroll view, as the chat screen shows it.
struct OneAnswerChat {
  std::string text;
  ui::View body(ui::Context&) const {
    return ui::ZStack(
        {ui::View(systemBackgroundColor()).ignoresSafeArea(),
         ui::ScrollView(ui::LazyVStack(
             ui::HorizontalAlignment::leading, 10.0,
             {ui::View(MessageView{
                 makeMessage(Message::Role::model, text), Chat::Source::chat(), false, {}})}))});
  }
};

class LongAnswerTest : public RenderTest {
 protected:
  static std::unique_ptr<ui::ViewGraph> chat(const std::string& text) {
    auto graph = std::make_unique<ui::ViewGraph>(OneAnswerChat{text}, Size{390, 844},
                                                 EdgeInsets{47, 0, 34, 0});
    settle();
    return graph;
  }
  // Scrolls by `points` and lets the scroll indicator fade.
  static void scroll(ui::ViewGraph& graph, double points) {
    graph.scrollWheel({195, 400}, 0, points);
    settle();
    MainQueue::shared().advance(1);
    settle();
  }
};

bool samePixels(const Image& a, const Image& b) {
  return a.bitmap()->width == b.bitmap()->width && a.bitmap()->height == b.bitmap()->height &&
         a.bitmap()->bytes == b.bitmap()->bytes;
}

// A long answer lays out only what is near the screen, yet its first
// screen is drawn exactly as a shorter answer with the same start, which
// is laid out whole.
TEST_F(LongAnswerTest, FirstScreenIsDrawnAsWhenLaidOutWhole) {
  for (const ui::ColorScheme scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
    const auto shortChat = chat(answer(3));
    const auto longChat = chat(answer(80));
    shortChat->setColorScheme(scheme);
    longChat->setColorScheme(scheme);
    settle();
    ASSERT_NE(findTextContaining(*shortChat, "Open file 3"), nullptr);
    EXPECT_EQ(findTextContaining(*longChat, "Open file 80"), nullptr);
    EXPECT_TRUE(samePixels(renderGraphToImage(*shortChat, 2), renderGraphToImage(*longChat, 2)));
  }
}

// Scrolling through a long answer builds what comes into view, and what is
// on screen moves by exactly the scrolled distance while sections below are
// measured for the first time.
TEST_F(LongAnswerTest, ScrollingRevealsLaterTextWithoutJumps) {
  constexpr int kSteps = 30;
  const auto chatGraph = chat(answer(kSteps));
  ui::ViewGraph& graph = *chatGraph;
  const ui::Node* bubble = ui::findType(graph, "MessageBubbleView");
  ASSERT_NE(bubble, nullptr);
  EXPECT_GT(bubble->frame.height(), kSteps * 300);
  int followed = 0;
  for (int n = 2; n <= kSteps; ++n) {
    const std::string heading = "Step " + std::to_string(n) + ":";
    bool seen = false;
    for (int scrolls = 0; scrolls < 20 && !seen; ++scrolls) {
      const ui::Node* node = findTextContaining(graph, heading);
      seen = node && node->frame.maxY() < 844 - 34;
      if (seen) break;
      // A text of the step before, on screen, is where the scroll takes it.
      std::string anchor = "Step " + std::to_string(n - 1) + ":";
      if (!findTextContaining(graph, anchor)) anchor = "data" + std::to_string(n - 1) + ".csv";
      const ui::Node* before = findTextContaining(graph, anchor);
      ASSERT_NE(before, nullptr) << heading;
      const double y = before->frame.minY();
      scroll(graph, 150);
      const ui::Node* after = findTextContaining(graph, anchor);
      if (after && y - 150 > 47) {
        EXPECT_DOUBLE_EQ(after->frame.minY(), y - 150) << anchor;
        ++followed;
      }
    }
    EXPECT_TRUE(seen) << heading;
  }
  EXPECT_GT(followed, kSteps);
}

// A huge answer is parsed and styled on a worker: until the worker is done
// its view shows the text's beginning, styled, at a height that does not
// change meanwhile; then the whole answer, with its beginning where it was.
// A view built again for the same text shows the whole at once.
TEST_F(LongAnswerTest, HugeAnswerIsPreparedOnAWorkerShowingItsBeginning) {
  constexpr int kSteps = 2400;
  const std::string text = answer(kSteps);
  ASSERT_GT(text.size(), kBackgroundMarkdownBytes);
  const auto graph = std::make_unique<ui::ViewGraph>(OneAnswerChat{text}, Size{390, 844},
                                                     EdgeInsets{47, 0, 34, 0});
  graph->update();
  const ui::Node* bubble = ui::findType(*graph, "MessageBubbleView");
  ASSERT_NE(bubble, nullptr);
  const double beginning = bubble->frame.height();
  const ui::Node* heading = findTextContaining(*graph, "Step 1: reading the data");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->contentAs<ui::TextContent>()->text, "Step 1: reading the data");
  const double headingY = heading->frame.minY();
  EXPECT_GT(beginning, 844);
  EXPECT_LT(beginning, 20 * 844);
  // The main queue runs on while the worker is busy: nothing moves.
  graph->update();
  EXPECT_EQ(ui::findType(*graph, "MessageBubbleView")->frame.height(), beginning);

  settle();
  bubble = ui::findType(*graph, "MessageBubbleView");
  EXPECT_GT(bubble->frame.height(), kSteps * 300);
  heading = findTextContaining(*graph, "Step 1: reading the data");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->frame.minY(), headingY);
  EXPECT_EQ(findTextContaining(*graph, "Open file " + std::to_string(kSteps)), nullptr);

  const auto again = std::make_unique<ui::ViewGraph>(OneAnswerChat{text}, Size{390, 844},
                                                     EdgeInsets{47, 0, 34, 0});
  again->update();
  EXPECT_GT(ui::findType(*again, "MessageBubbleView")->frame.height(), kSteps * 300);
}

// The rough heights sections are cut by stay near the laid-out heights of
// the common kinds of blocks.
TEST(MarkdownSectionsTest, EstimatesAreNearLaidOutHeights) {
  const MarkdownTheme theme = MarkdownTheme::gitHub().withBodyText(Color::black(), 16);
  const std::vector<StyledBlock> blocks = styleMarkdown(parseMarkdown(answer(1)), theme);
  constexpr double kWidth = 330;
  for (const StyledBlock& block : blocks) {
    if (block.kind != StyledBlockKind::text && block.kind != StyledBlockKind::codeBlock) continue;
    AttributedString text;
    for (const StyledRun& run : block.runs) {
      TextAttributes attributes;
      attributes.font = run.font;
      text.append(AttributedString(run.text, attributes));
    }
    const double padding = block.kind == StyledBlockKind::codeBlock ? 24 : 0;
    TextLayoutOptions options;
    // Code keeps its lines (the block scrolls sideways); other text wraps.
    if (block.kind != StyledBlockKind::codeBlock) options.width = kWidth - block.indent;
    const double laidOut = TextLayout::make(text, options)->size().height + padding;
    const double estimate = estimatedBlockHeight(block, kWidth, theme);
    EXPECT_NEAR(estimate / laidOut, 1.0, 0.3) << plainText(block.runs);
  }
  // A long line of code is one line high, as it is drawn.
  const std::vector<StyledBlock> code =
      styleMarkdown(parseMarkdown("```\n" + std::string(2000, 'x') + "\n```"), theme);
  ASSERT_EQ(code.size(), 1u);
  EXPECT_LT(estimatedBlockHeight(code[0], kWidth, theme), 24 + 2 * 16 * 0.85 * 1.25);
}

TEST(MarkdownSectionsTest, SectionsCoverEveryBlockInOrder) {
  const MarkdownTheme theme = MarkdownTheme::gitHub();
  const std::vector<StyledBlock> blocks = styleMarkdown(parseMarkdown(answer(20)), theme);
  const std::vector<double> gaps(blocks.size(), 10);
  const MarkdownSections sections = splitIntoSections(blocks, gaps, 320, 300, theme);
  ASSERT_FALSE(sections.starts.empty());
  EXPECT_EQ(sections.starts.front(), 0u);
  double total = 0;
  for (std::size_t s = 0; s < sections.starts.size(); ++s) {
    const std::size_t end = s + 1 < sections.starts.size() ? sections.starts[s + 1] : blocks.size();
    ASSERT_LT(sections.starts[s], end);
    double height = 0;
    for (std::size_t i = sections.starts[s]; i < end; ++i)
      height += gaps[i] + estimatedBlockHeight(blocks[i], 320, theme);
    // A section ends once it reaches the height, or before a block that
    // reaches it alone.
    const double last = gaps[end - 1] + estimatedBlockHeight(blocks[end - 1], 320, theme);
    if (end - 1 > sections.starts[s]) {
      EXPECT_LT(height - last, 300);
    }
    if (end < blocks.size()) {
      const double next = gaps[end] + estimatedBlockHeight(blocks[end], 320, theme);
      EXPECT_TRUE(height >= 300 || next >= 300);
    }
    total += height;
  }
  EXPECT_NEAR(sections.estimatedHeight, total, 1e-6);
  // A block taller than a section stands alone.
  std::string lines;
  for (int i = 0; i < 60; ++i) lines += "x = " + std::to_string(i) + "\n";
  const std::vector<StyledBlock> code =
      styleMarkdown(parseMarkdown("intro\n\n```\n" + lines + "```\n\nafter"), theme);
  const MarkdownSections alone =
      splitIntoSections(code, std::vector<double>(code.size(), 0), 320, 100, theme);
  EXPECT_EQ(alone.starts, (std::vector<std::size_t>{0, 1, 2}));
}

}  // namespace
}  // namespace tz::testing
