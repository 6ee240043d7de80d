/*
 * Renders a chat screen of one user question and one markdown answer in the light and the dark
 * scheme, and keeps the image. It checks colours at points taken from the laid-out text nodes: the
 * user bubble's accent blue, the code block background, the heading in the label colour and the
 * question in white. The test is parameterised over ColorScheme, so one body covers both
 * appearances.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/kit/system_colors.h"
#include "app/resources/asset_symbols.h"
#include "chat/message_views/message_colors.h"
#include "chat/message_views/message_view.h"
#include "foundation/file_manager.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "text/markdown_theme.h"

namespace tz::testing {
namespace {

// Covers a heading, bold inline code, emphasis, a fenced Python block, and a table with left,
// centre and right aligned columns. It also has a numbered list with a nested bullet, a quote with
// a link, and a task list with a struck-through item.
const char* kAnswer =
    "## Sorting in Python\n\n"
    "Use **`sorted()`** for a *new* list, or `list.sort()` in place:\n\n"
    "```python\n"
    "# Sort by length, longest first\n"
    "words = [\"pear\", \"fig\", \"banana\"]\n"
    "print(sorted(words, key=len, reverse=True))\n"
    "```\n\n"
    "| Call | Returns | Stable |\n"
    "|:-----|:-------:|-------:|\n"
    "| `sorted(x)` | new list | yes |\n"
    "| `x.sort()` | None | yes |\n\n"
    "1. Pick a key\n2. Sort\n   - nested item\n\n"
    "> Tip: see [the docs](https://docs.python.org/3/howto/sorting.html).\n\n"
    "- [x] done\n- [ ] ~~not yet~~";

// How many pixels in a rectangle (points) are near a colour.
int pixelsNear(const Image& image, const Rect& rect, const Color& color) {
  // Counts the pixels within 0.1 of the colour inside a rect given in points. The edges are
  // multiplied by the image scale and truncated, so at scale 2 a rect from 10 to 20 points covers
  // pixels 20 to 39: 400 pixels for a 10-point square.
  int count = 0;
  const double s = image.scale();
  for (int y = static_cast<int>(rect.minY() * s); y < static_cast<int>(rect.maxY() * s); ++y) {
    for (int x = static_cast<int>(rect.minX() * s); x < static_cast<int>(rect.maxX() * s); ++x) {
      if (colorNear(image.bitmap()->color(x, y), color, 0.1)) ++count;
    }
  }
  return count;
}

// Each message becomes a MessageView from the chat source. The rows stack leading-aligned, 10
// points apart, pinned to the top over a background that ignores the safe area.
ui::View chatScreen(std::vector<Message> messages) {
  std::vector<ui::View> rows;
  for (const Message& message : messages) {
    rows.push_back(MessageView{message, Chat::Source::chat(), true, {}});
  }
  return ui::ZStack({ui::View(systemBackgroundColor()).ignoresSafeArea(),
                     ui::VStack(ui::HorizontalAlignment::leading, 10.0, std::move(rows))
                         .frame(ui::FlexibleFrame{.maxHeight = ui::infinity,
                                                  .alignment = ui::Alignment::top()})});
}

class MessageSnapshotTest : public RenderTest,
                            public ::testing::WithParamInterface<ui::ColorScheme> {};

TEST_P(MessageSnapshotTest, UserQuestionAndMarkdownAnswer) {
  const ui::ColorScheme scheme = GetParam();
  // Dynamic colours are resolved with the matching interface style, so the expected colours follow
  // the scheme.
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  // A 390 by 844 point screen with top and bottom safe-area insets.
  ui::ViewGraph graph(chatScreen({makeMessage(Message::Role::user, "How do I sort a list?"),
                                  makeMessage(Message::Role::model, kAnswer)}),
                      {390, 844}, {47, 0, 34, 0});
  // The scheme is set before the first update so the graph is built in it. settle lets layout
  // finish before the render at scale 2.
  graph.setColorScheme(scheme);
  graph.update();
  settle();
  const Image image = renderGraphToImage(graph, 2);
  keep(image, std::string("message_markdown_") +
                  (scheme == ui::ColorScheme::dark ? "dark" : "light") + ".png");

  // The user's bubble is accent blue just inside its trailing edge.
  const ui::Node& question = *findTextContaining(graph, "How do I sort");
  // Sampled 8 points past the text's trailing edge, inside the bubble's padding.
  EXPECT_TRUE(colorNear(colorAt(image, question.frame.maxX() + 8, question.frame.midY()),
                        AssetSymbols::accentBlue().color().resolved(style)));
  // The code block's background shows around its text.
  const ui::Node& code = *findTextContaining(graph, "words = ");
  const Color codeBackground = MarkdownTheme::gitHub().codeBlockBackground.resolved(style);
  // Sampled 6 points before the code text, with a tighter tolerance of 0.08.
  EXPECT_TRUE(
      colorNear(colorAt(image, code.frame.minX() - 6, code.frame.midY()), codeBackground, 0.08));
  // The heading is drawn in the label colour of the scheme, and the
  // question in white.
  const ui::Node& heading = *findTextContaining(graph, "Sorting in Python");
  const Color label = scheme == ui::ColorScheme::dark ? Color::white() : Color::black();
  // Counts are used rather than single samples, since glyphs cover only part of a text frame.
  EXPECT_GT(pixelsNear(image, heading.frame, label), 400);
  EXPECT_GT(pixelsNear(image, question.frame, Color::white()), 100);
}

INSTANTIATE_TEST_SUITE_P(Schemes, MessageSnapshotTest,
                         ::testing::Values(ui::ColorScheme::light, ui::ColorScheme::dark));

}  // namespace
}  // namespace tz::testing
