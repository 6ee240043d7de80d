/*
 * Renders whole chat screens to bitmaps at scale 2, in the light and the dark scheme, and checks
 * them by sampling pixels rather than by comparing against stored images. Each test builds a
 * ui::ViewGraph from chatScreen or from a stack made by hand, sets the scheme, calls update and
 * then settle, and only then calls renderGraphToImage, so queued main-queue and worker work is
 * done before drawing. keep can also write the image out for a person to look at. The pixel
 * helpers take rectangles in points and multiply by the image scale to reach pixels, so frames
 * read from the graph can be passed to them directly. The suite runs once per colour scheme.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/resources/asset_symbols.h"
#include "chat/messages/message_colors.h"
#include "chat/messages/message_dots_view.h"
#include "chat/messages/message_error_view.h"
#include "chat/messages/message_view.h"
#include "foundation/data_root.h"
#include "foundation/file_manager.h"
#include "graphics/font_families.h"
#include "message_test_support.h"
#include "render/node_snapshot.h"
#include "temporary_folder.h"
#include "text/markdown_theme.h"
#include "uikit/system_colors.h"

namespace tz::testing {
namespace {

// One answer that uses each Markdown feature the theme styles: a heading, inline and fenced code,
// a table with three column alignments, a nested list, a quote with a link, and task items with
// strikethrough. The first test finds its heading and code line by their text.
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
  int count = 0;
  // Both bounds are scaled from points to pixels and truncated, so at scale 2 a 10 by 10 point
  // rect covers 20 by 20 = 400 pixels.
  const double s = image.scale();
  for (int y = static_cast<int>(rect.minY() * s); y < static_cast<int>(rect.maxY() * s); ++y) {
    for (int x = static_cast<int>(rect.minX() * s); x < static_cast<int>(rect.maxX() * s); ++x) {
      // A pixel counts when colorNear accepts it at tolerance 0.1. The result is a count, not a
      // fraction, so each caller's threshold depends on the rect's size and the scale.
      if (colorNear(image.bitmap()->color(x, y), color, 0.1)) ++count;
    }
  }
  return count;
}

// Lays out messages the way the chat screen does: each one is a MessageView in a leading VStack
// with 10-point spacing, over a system background that ignores the safe area and so fills the
// whole image. Every row passes true as the third MessageView argument.
ui::View chatScreen(std::vector<Message> messages) {
  std::vector<ui::View> rows;
  for (const Message& message : messages) {
    rows.push_back(MessageView{message, Chat::Source::chat(), true, {}});
  }
  // The unbounded maxHeight with top alignment lets the stack take the full height and keeps the
  // messages at the top instead of centring them.
  return ui::ZStack({ui::View(systemBackgroundColor()).ignoresSafeArea(),
                     ui::VStack(ui::HorizontalAlignment::leading, 10.0, std::move(rows))
                         .frame(ui::FlexibleFrame{.maxHeight = ui::infinity,
                                                  .alignment = ui::Alignment::top()})});
}

// Each TEST_P runs once with ui::ColorScheme::light and once with ui::ColorScheme::dark, through
// the instantiation at the end of the file.
class MessageSnapshotTest : public RenderTest,
                            public ::testing::WithParamInterface<ui::ColorScheme> {};

TEST_P(MessageSnapshotTest, UserQuestionAndMarkdownAnswer) {
  const ui::ColorScheme scheme = GetParam();
  // Expected colours are resolved with the UIKit style that matches the scheme, so they compare
  // against what the renderer drew for that scheme.
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  // A 390 by 844 window with 47 points of top inset and 34 of bottom inset. The question comes
  // first, so its bubble stands above the answer.
  ui::ViewGraph graph(chatScreen({makeMessage(Message::Role::user, "How do I sort a list?"),
                                  makeMessage(Message::Role::model, kAnswer)}),
                      {390, 844}, {47, 0, 34, 0});
  graph.setColorScheme(scheme);
  // update runs after setColorScheme so that the graph is built with the new scheme before settle
  // drains the queues and the image is rendered.
  graph.update();
  settle();
  const Image image = renderGraphToImage(graph, 2);
  keep(image, std::string("message_markdown_") +
                  (scheme == ui::ColorScheme::dark ? "dark" : "light") + ".png");

  // The user's bubble is accent blue just inside its trailing edge.
  const ui::Node& question = *findTextContaining(graph, "How do I sort");
  // 8 points right of the question's trailing text edge lies inside the bubble's 14-point text
  // padding, so the sample shows the bubble fill and not a glyph.
  EXPECT_TRUE(colorNear(colorAt(image, question.frame.maxX() + 8, question.frame.midY()),
                        AssetSymbols::accentBlue().color().resolved(style)));
  // The code block's background shows around its text.
  const ui::Node& code = *findTextContaining(graph, "words = ");
  const Color codeBackground = MarkdownTheme::gitHub().codeBlockBackground.resolved(style);
  // 6 points left of the code's text is inside the code block's padding. The expected colour is
  // the theme's codeBlockBackground, resolved with the graph's style.
  EXPECT_TRUE(
      colorNear(colorAt(image, code.frame.minX() - 6, code.frame.midY()), codeBackground, 0.08));
  // The heading is drawn in the label colour of the scheme, and the
  // question in white.
  const ui::Node& heading = *findTextContaining(graph, "Sorting in Python");
  const Color label = scheme == ui::ColorScheme::dark ? Color::white() : Color::black();
  // Pixel counts at scale 2: more than 400 label-coloured pixels inside the heading's frame and
  // more than 100 white ones inside the question's, so a few stray matches cannot pass.
  EXPECT_GT(pixelsNear(image, heading.frame, label), 400);
  EXPECT_GT(pixelsNear(image, question.frame, Color::white()), 100);
}

// A user's question with an indented code block: the bubble's white text
// must not reach the light code background.
TEST_P(MessageSnapshotTest, CodeInAUserBubbleStaysReadable) {
  const ui::ColorScheme scheme = GetParam();
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  // The question's lines are indented four spaces, which Markdown reads as a code block. That puts
  // code inside a user bubble, whose prose is white.
  ui::ViewGraph graph(chatScreen({makeMessage(Message::Role::user,
                                              "Why does this never stop?\n\n"
                                              "    while lo <= hi:\n"
                                              "        mid = (lo + hi) // 2\n"
                                              "        if xs[mid] == x:\n"
                                              "            return mid   # found it\n"),
                                  makeMessage(Message::Role::model, "Move `lo` past `mid`.")}),
                      {390, 844}, {47, 0, 34, 0});
  graph.setColorScheme(scheme);
  graph.update();
  settle();
  const Image image = renderGraphToImage(graph, 2);
  keep(image, std::string("message_user_code_") +
                  (scheme == ui::ColorScheme::dark ? "dark" : "light") + ".png");

  const ui::Node& code = *findTextContaining(graph, "return mid");
  const Color background = MarkdownTheme::gitHub().codeBlockBackground.resolved(style);
  EXPECT_TRUE(
      colorNear(colorAt(image, code.frame.minX() - 6, code.frame.midY()), background, 0.08));
  // Glyph pixels: far in brightness from the code background.
  const auto brightness = [](const Color& c) {
    // Luma weights for red, green and blue. A pixel is counted as a glyph only when its luma
    // differs from the background's by more than 0.5. White glyphs on a light code background
    // would fall short of that, so the total of 300 is not reached if the bubble's white text
    // colour leaks into the code.
    return 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
  };
  int glyphs = 0;
  const double s = image.scale();
  for (int y = static_cast<int>(code.frame.minY() * s); y < code.frame.maxY() * s; ++y) {
    for (int x = static_cast<int>(code.frame.minX() * s); x < code.frame.maxX() * s; ++x) {
      if (std::abs(brightness(image.bitmap()->color(x, y)) - brightness(background)) > 0.5)
        ++glyphs;
    }
  }
  EXPECT_GT(glyphs, 300);
  // The question around the code keeps the bubble's white text.
  EXPECT_GT(pixelsNear(image, findTextContaining(graph, "never stop")->frame, Color::white()), 100);
}

// A landscape photo: a sky gradient over green ground with a sun.
Image landscapePhoto(int width, int height) {
  auto bitmap = Bitmap::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // dx and dy measure from the sun's centre, which sits 70% across and 30% down. A pixel is in
      // the sun when dx² + dy² < 0.01 · height², a radius of a tenth of the height; for example,
      // 60 pixels in a 600-pixel-high photo.
      const double dx = x - width * 0.7, dy = y - height * 0.3;
      // The sky shade changes with y through integer division: at y = 300 of 600 the second
      // channel is 150 + 60 · 300 / 600 = 180.
      PixelBGRA pixel{230, static_cast<std::uint8_t>(150 + 60 * y / height), 90, 255};
      // Below 65% of the height, the ground colour replaces the sky. The sun is tested last, so it
      // wins over the sky; its span, from 20% to 40% of the height, never reaches the ground.
      if (y > height * 0.65) pixel = {60, 150, 70, 255};
      if (dx * dx + dy * dy < height * height * 0.01) pixel = {40, 210, 255, 255};
      bitmap->setPixel(x, y, pixel);
    }
  }
  // At scale 1, points equal pixels, so the image is 800 by 600.
  return Image(bitmap, 1);
}

TEST_P(MessageSnapshotTest, ThumbnailTypingDotsAndErrorRow) {
  const ui::ColorScheme scheme = GetParam();
  TemporaryFolder folder;
  // The data root points at a temporary folder so that the attachment's file is written and read
  // there. It is set back to nullopt once the image has been rendered.
  setDataRootOverride(folder.path());
  Message question = makeMessage(Message::Role::user, "What is in this photo?");
  question.image = ImageAttachment::withId("7E57AB1E-0000-4000-8000-000000000001", {800, 600});
  // The attachment's parent folder is created before writeAtomically is given the file's path.
  const auto file = question.image->path.confinedPath();
  std::filesystem::create_directories(file.parent_path());
  FileManager::writeAtomically(file, landscapePhoto(800, 600).pngData());

  // Unlike chatScreen, this stack also holds the typing dots and an error row, which are not
  // messages. The question is built with false as its third argument.
  ui::View screen =
      ui::ZStack({ui::View(systemBackgroundColor()).ignoresSafeArea(),
                  ui::VStack(ui::HorizontalAlignment::leading, 10.0,
                             {ui::View(MessageView{question, Chat::Source::chat(), false, {}}),
                              ui::View(MessageDotsView{Message::Side::left, systemFillColor()}),
                              ui::View(MessageErrorView{"Oops...",
                                                        "The connection was lost before the answer "
                                                        "arrived.",
                                                        systemFillColor(), [] {}})})
                      .frame(ui::FlexibleFrame{.maxHeight = ui::infinity,
                                               .alignment = ui::Alignment::top()})});
  ui::ViewGraph graph(screen, {390, 844}, {47, 0, 34, 0});
  graph.setColorScheme(scheme);
  graph.update();
  // settle lets the image loader's workers read the PNG and lets the main queue apply it before
  // the frame is rendered.
  settle();
  const Image image = renderGraphToImage(graph, 2);
  keep(image, std::string("message_decorations_") +
                  (scheme == ui::ColorScheme::dark ? "dark" : "light") + ".png");
  // Cleared once the image exists. The checks below read only the graph and the rendered bitmap.
  setDataRootOverride(std::nullopt);

  // The thumbnail shows the photo: sky at its top left, ground at its bottom.
  const ui::Node& thumbnail = *ui::findIdentifier(graph, "message-thumbnail");
  // An 800 by 600 photo gets a 250-point thumbnail. The view test's 1000 by 500 image also gets
  // 250.
  EXPECT_DOUBLE_EQ(thumbnail.frame.width(), 250);
  // 20 points in from the top-left corner is sky, clear of the sun, which centres 70% across. 10
  // points up from the bottom edge is ground, which covers the lowest 35% of the photo.
  EXPECT_TRUE(colorNear(colorAt(image, thumbnail.frame.minX() + 20, thumbnail.frame.minY() + 20),
                        Color::fromRGB(0x5A96E6), 0.12));
  EXPECT_TRUE(colorNear(colorAt(image, thumbnail.frame.minX() + 20, thumbnail.frame.maxY() - 10),
                        Color::fromRGB(0x46963C), 0.05));
  // The dots are white, the retry button carries its title.
  const ui::Node& dot = *ui::findIdentifier(graph, "typing-dot-1");
  EXPECT_TRUE(colorNear(colorAt(image, dot.frame.midX(), dot.frame.midY()), Color::white(), 0.05));
  EXPECT_NE(findTextContaining(graph, "Retry"), nullptr);
}

// The leftmost column (points) of rows [top, bottom) that differs from the
// colour at `ground`, or -1.
double leftmostInk(const Image& image, double top, double bottom, const Point& ground) {
  // Scans from ground.x rightwards, one column at a time, checking every row of the band in each
  // column. The first pixel that colorNear rejects at tolerance 0.25 ends the scan, and its column
  // is returned in points; for example, pixel column 61 at scale 2 gives 30.5. Only columns from
  // ground.x onwards are scanned, so ground must lie left of any ink.
  const Color background = colorAt(image, ground.x, ground.y);
  const double s = image.scale();
  const int width = static_cast<int>(image.size().width * s);
  for (int x = static_cast<int>(ground.x * s); x < width; ++x) {
    for (int y = static_cast<int>(top * s); y < static_cast<int>(bottom * s); ++y) {
      if (!colorNear(image.bitmap()->color(x, y), background, 0.25)) return x / s;
    }
  }
  // Returned when the band has no ink; the caller's EXPECT_NEAR around 30 then fails.
  return -1;
}

// A wrapped paragraph of an answer starts every line at the bubble's text
// inset, in the interface font, where the marks of "ử" reach past the
// letter's advance: the bubble is sized with the lines it is drawn with.
TEST_P(MessageSnapshotTest, WrappedParagraphsStartAtTheBubblesTextInset) {
  // Font families are a global setting. The previous ones are saved here and set back after the
  // loop.
  const FontFamilies previous = fontFamilies();
  setFontFamilies(FontFamilies{{"Inter"}, {"DejaVu Sans Mono"}});
  const double inset = 15 + 1 + 14;  // row padding, ring, text padding
  for (const std::string text :
       {"Vietnamese: Xin chào, đây là một câu thử nghiệm: ằẫệỗự.",
        "English: the quick brown fox jumps over the lazy dog and naps in the sun."}) {
    // No safe-area insets here, so line positions come from the layout alone.
    ui::ViewGraph graph(chatScreen({makeMessage(Message::Role::model, text)}), {390, 844}, {});
    graph.setColorScheme(GetParam());
    graph.update();
    settle();
    const Image image = renderGraphToImage(graph, 2);
    const ui::Node* node = findTextContaining(graph, text.substr(0, 12));
    ASSERT_NE(node, nullptr) << text;
    const ui::TextContent& content = ui::contentOf<ui::TextContent>(*node);
    const auto& lines = content.textLayout->lines();
    // Each text wraps to exactly two lines in these fonts, so both a first line and a wrapped line
    // are checked against the inset.
    ASSERT_EQ(lines.size(), 2u) << text;
    for (const TextLine& line : lines) {
      // The band runs from 2 points below the line's top to 2 points above its bottom, so marks
      // from the neighbouring lines stay out. The ground sample at x = 20 is past the 15-point row
      // padding and the 1-point ring, in the bubble's fill.
      const double top = content.textOrigin.y + line.frame.minY() + 2;
      const double left = leftmostInk(image, top, top + line.frame.height() - 4, {20, top});
      // The first ink must fall within 1.5 points of the 30-point inset.
      EXPECT_NEAR(left, inset, 1.5) << text << ", line at " << line.start;
    }
  }
  setFontFamilies(previous);
}

// How many pixels of a rectangle (points) differ from the colour at
// `ground`.
int inkAgainst(const Image& image, const Rect& rect, const Point& ground) {
  // Samples every half point along both axes, so a 10 by 10 point rect gives up to 400 samples.
  // Only samples that colorNear rejects at 0.25 against the ground colour are counted.
  const Color background = colorAt(image, ground.x, ground.y);
  int count = 0;
  for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
    for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
      if (!colorNear(colorAt(image, x, y), background, 0.25)) ++count;
    }
  }
  return count;
}

// Lists and tables that read from right to left run from the right edge:
// each marker is drawn right of its item, the first column right of the
// second; those that read from left to right run from the left.
TEST_P(MessageSnapshotTest, RightToLeftListsAndTablesRunFromTheRight) {
  // item and numbered are the texts of the first bulleted and first numbered items. first and
  // second are the table's two header cells. rightToLeft decides which side each marker and each
  // column must lie on.
  struct Case {
    const char* name;
    std::string text;
    std::string item;
    std::string numbered;
    std::string first;
    std::string second;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"Hebrew", "- תפוח ירוק\n- בננה\n\n1. ראשון\n2. שני\n\n| שם | גיל |\n|---|---|\n| דנה | 30 |",
       "תפוח ירוק", "ראשון", "שם", "גיל", true},
      {"English",
       "- green apple\n- banana\n\n1. first\n2. second\n\n| Name | Age |\n|---|---|\n| Dana | 30 |",
       "green apple", "first", "Name", "Age", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::ViewGraph graph(chatScreen({makeMessage(Message::Role::model, c.text)}), {390, 844}, {});
    graph.setColorScheme(GetParam());
    graph.update();
    settle();
    const Image image = renderGraphToImage(graph, 2);
    keep(image, std::string("message_direction_") + c.name +
                    (GetParam() == ui::ColorScheme::dark ? "_dark" : "_light") + ".png");
    // One ground sample, at x = 20 on the first item's row, is the background colour for every ink
    // count in a case.
    const Point ground{20, findTextContaining(graph, c.item)->frame.midY()};
    // U+2022 is the bullet marker of the unordered list; "1." is the marker of the first numbered
    // item.
    for (const auto& [marker, item] : {std::pair<std::string, std::string>{"\u2022", c.item},
                                       std::pair<std::string, std::string>{"1.", c.numbered}}) {
      const ui::Node* markerNode = findTextContaining(graph, marker);
      const ui::Node* itemNode = findTextContaining(graph, item);
      ASSERT_NE(markerNode, nullptr) << marker;
      ASSERT_NE(itemNode, nullptr) << item;
      const Rect markerFrame = markerNode->frame;
      const Rect itemFrame = itemNode->frame;
      // More than 4 differing samples inside the marker's frame show that it is drawn, not only
      // laid out.
      EXPECT_GT(inkAgainst(image, markerFrame, ground), 4) << marker << " is drawn";
      if (c.rightToLeft) {
        EXPECT_GE(markerFrame.minX(), itemFrame.maxX()) << marker << " right of its item";
      } else {
        EXPECT_LE(markerFrame.maxX(), itemFrame.minX()) << marker << " left of its item";
      }
    }
    // The header cells of the two columns. The first must carry ink and lie on the side the text
    // reads from.
    const Rect first = findTextContaining(graph, c.first)->frame;
    const Rect second = findTextContaining(graph, c.second)->frame;
    EXPECT_GT(inkAgainst(image, first, ground), 10);
    if (c.rightToLeft) {
      EXPECT_GT(first.minX(), second.maxX()) << "the first column at the right";
    } else {
      EXPECT_LT(first.maxX(), second.minX()) << "the first column at the left";
    }
  }
}

// Instantiates the suite for both schemes, so every TEST_P above runs twice.
INSTANTIATE_TEST_SUITE_P(Schemes, MessageSnapshotTest,
                         ::testing::Values(ui::ColorScheme::light, ui::ColorScheme::dark));

}  // namespace
}  // namespace tz::testing
