/*
 * Renders view graphs and a label to PNG at scale 2 and counts pixels of given colours in areas
 * found from the layout. The editor test checks wrapped lines, a caret that blinks off after half
 * a second, and an empty field showing only a faint placeholder. The rich text test covers an
 * underlined link, shaded inline code, a strikethrough, an inline image and a drag selection.
 * Areas come from each node's text layout, shifted by its text origin into root points, and are
 * then scaled to pixels. Each PNG is also written to TEZMO_SNAPSHOT_DIR when that variable is set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/file_manager.h"
#include "graphics/text_layout.h"
#include "render/node_snapshot.h"
#include "render/view_snapshot.h"
#include "render_fixture.h"
#include "swiftui/inspection.h"
#include "swiftui/view.h"
#include "swiftui/view_graph.h"
#include "uikit/label.h"

namespace tz::testing {
namespace {

namespace ui = tz::ui;

const Color kAccent = Color::fromRGB(0x007AFF);
const Color kCodeShade = Color::fromRGB(0xE8E8ED);
const Color kLinkBlue = Color::fromRGB(0x0A5CD6);

// Writes nothing when the variable is unset, so normal runs leave no files.
void keep(const Data& png, const char* name) {
  if (const char* folder = std::getenv("TEZMO_SNAPSHOT_DIR"))
    FileManager::writeAtomically(std::filesystem::path(folder) / name, png);
}

// The rectangle of a byte range on the first line it touches, in root coordinates.
Rect rangeRect(const ui::Node& node, std::size_t start, std::size_t end) {
  // Only the first selection rectangle is used, so a range that wraps yields just its part on the
  // first line; callers must pass a range that yields at least one rectangle. The rect is in
  // layout coordinates, and the text origin moves it into root coordinates.
  const Rect r =
      ui::contentOf<ui::TextContent>(node).textLayout->selectionRects(start, end).front();
  return {ui::contentOf<ui::TextContent>(node).textOrigin.x + r.minX(),
          ui::contentOf<ui::TextContent>(node).textOrigin.y + r.minY(), r.width(), r.height()};
}

// How many pixels in a rectangle are near a colour.
int pixelsNear(const Image& image, const Rect& rect, const Color& color, double tolerance = 0.06) {
  int count = 0;
  // Turns points into pixel indices by truncation. At scale 2, a rect spanning x from 10 to 12.5
  // points covers pixel columns 20 through 24.
  const double s = image.scale();
  for (int y = static_cast<int>(rect.minY() * s); y < static_cast<int>(rect.maxY() * s); ++y) {
    for (int x = static_cast<int>(rect.minX() * s); x < static_cast<int>(rect.maxX() * s); ++x) {
      if (colorNear(image.bitmap()->color(x, y), color, tolerance)) ++count;
    }
  }
  return count;
}

TEST_F(RenderTest, FocusedEditorShowsWrappedLinesAndTheCaret) {
  struct Screen {
    ui::View body(ui::Context& context) const {
      auto text = context.state(std::string("The editor wraps this sentence over three lines"));
      // The editor starts focused, which is what makes its caret drawn.
      auto focused = context.state(true);
      auto message = context.state(std::string());
      return ui::ZStack(
          {ui::View(Color::white()), ui::VStack({ui::TextEditor(text.binding())
                                                     .focused(focused.binding())
                                                     .accessibilityIdentifier("editor")
                                                     .frame(200, 90),
                                                 ui::TextField("Type a message", message.binding())
                                                     .accessibilityIdentifier("field")
                                                     .frame(200, 30)})});
    }
  };
  ui::ViewGraph graph(Screen{}, {240, 160}, {});
  const ui::Node& editor = *ui::findIdentifier(graph, "editor");
  // The line bands checked below assume the sentence wraps to exactly three lines in 200 points.
  ASSERT_EQ(ui::contentOf<ui::TextInputContent>(editor).textLayout->lines().size(), 3u);
  ASSERT_TRUE(ui::contentOf<ui::TextInputContent>(editor).caretOffset);
  // The image is decoded with the same scale of 2, so point coordinates from the layout map onto
  // its pixels.
  const Data png = renderGraphToPNG(graph, 2);
  keep(png, "text_editor.png");
  const Image image = Image::decode(png, 2);

  // Each line carries dark text.
  for (const TextLine& line : ui::contentOf<ui::TextInputContent>(editor).textLayout->lines()) {
    const Rect band{ui::contentOf<ui::TextInputContent>(editor).textOrigin.x + line.frame.minX(),
                    ui::contentOf<ui::TextInputContent>(editor).textOrigin.y + line.frame.minY(),
                    line.frame.width(), line.frame.height()};
    EXPECT_GT(darkPixels(image, band), 30);
  }
  // The caret stands after the last character, in the accent colour.
  const Rect caret = ui::contentOf<ui::TextInputContent>(editor).textLayout->caretRect(
      *ui::contentOf<ui::TextInputContent>(editor).caretOffset);
  const Point middle{ui::contentOf<ui::TextInputContent>(editor).textOrigin.x + caret.midX(),
                     ui::contentOf<ui::TextInputContent>(editor).textOrigin.y + caret.midY()};
  // The pixel 6 points right of the caret is white, so no text follows it.
  EXPECT_TRUE(colorNear(colorAt(image, middle.x, middle.y), kAccent, 0.08));
  EXPECT_TRUE(colorNear(colorAt(image, middle.x + 6, middle.y), Color::white()));
  // The empty field shows its placeholder in a faint grey, without a caret.
  const ui::Node& field = *ui::findIdentifier(graph, "field");
  // The placeholder is too light to count as dark; only the looser 0.9 argument finds its pixels.
  EXPECT_EQ(darkPixels(image, field.frame), 0);
  EXPECT_GT(darkPixels(image, field.frame, 0.9), 40);
  // No accent pixels in the field means it draws no caret.
  EXPECT_EQ(pixelsNear(image, field.frame, kAccent, 0.08), 0);
  // Half a second later the caret is off.
  MainQueue::shared().advance(0.5);
  const Image blinked = Image::decode(renderGraphToPNG(graph, 2), 2);
  EXPECT_TRUE(colorNear(colorAt(blinked, middle.x, middle.y), Color::white()));
}

const Color kBadgeRed = Color(0.9, 0.1, 0.1);

// A 6 x 6 red square.
Image badge() {
  auto bitmap = Bitmap::make(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) bitmap->setPixel(x, y, PixelBGRA{26, 26, 230, 255});
  return Image(std::shared_ptr<const Bitmap>(std::move(bitmap)));
}

AttributedString richRows() {
  TextAttributes body;
  body.font = Font::systemFont(17);
  // The attachment comes first and is laid out at 14 by 14 points.
  AttributedString text = AttributedString::withAttachment({badge(), {14, 14}, 0}, body);
  text.append(AttributedString(" Read ", body));
  TextAttributes link = body;
  link.link = "https://example.com";
  link.foregroundColor = kLinkBlue;
  link.underline = true;
  text.append(AttributedString("the guide", link));
  // The newline ends the first row; the text has three rows: link, code, struck.
  text.append(AttributedString(" then run\n", body));
  TextAttributes code;
  code.font = Font::monospacedSystemFont(16);
  code.backgroundColor = kCodeShade;
  text.append(AttributedString("make install", code));
  text.append(AttributedString(" and\n", body));
  TextAttributes struck = body;
  struck.strikethrough = true;
  text.append(AttributedString("never this", struck));
  return text;
}

TEST_F(RenderTest, RichTextDrawsLinksCodeStrikethroughAndASelection) {
  ui::ViewGraph graph(ui::ZStack({ui::View(Color::white()),
                                  ui::VStack(ui::HorizontalAlignment::leading, 12,
                                             {ui::Text(richRows()).accessibilityIdentifier("rich"),
                                              ui::Text("Select these words")
                                                  .textSelection(true)
                                                  .accessibilityIdentifier("selectable")})}),
                      {320, 200}, {});
  // Select "these" with a drag.
  const ui::Node& selectable = *ui::findIdentifier(graph, "selectable");
  // In "Select these words", bytes 7 to 12 are "these". The drag runs from half a point inside its
  // left edge to half a point inside its right edge, at mid height.
  const Rect these = rangeRect(selectable, 7, 12);
  ui::TouchDriver(graph).drag({these.minX() + 0.5, these.midY()},
                              {these.maxX() - 0.5, these.midY()});
  // Applies the drag's selection before the graph is rendered.
  graph.update();

  const Data png = renderGraphToPNG(graph, 2);
  keep(png, "rich_text.png");
  const Image image = Image::decode(png, 2);
  const ui::Node& rich = *ui::findIdentifier(graph, "rich");
  // Ranges below are byte offsets found in this string.
  const std::string& s = ui::contentOf<ui::TextContent>(rich).text;

  // The link in its colour with an underline below the baseline.
  const Rect linkRect = rangeRect(rich, s.find("the guide"), s.find(" then"));
  EXPECT_GT(pixelsNear(image, linkRect, kLinkBlue, 0.15), 40);
  const double baseline = ui::contentOf<ui::TextContent>(rich).textOrigin.y +
                          ui::contentOf<ui::TextContent>(rich).textLayout->lines()[0].baseline;
  // A band 3 points tall from the baseline down must hold more link-coloured pixels than the link
  // is wide in points, which an underline spanning the link gives.
  EXPECT_GT(pixelsNear(image, {linkRect.minX(), baseline, linkRect.width(), 3}, kLinkBlue, 0.15),
            static_cast<int>(linkRect.width()));
  // Inline code on its shade, which the plain words around it do not have.
  const Rect codeRect = rangeRect(rich, s.find("make"), s.find(" and"));
  EXPECT_GT(pixelsNear(image, codeRect, kCodeShade, 0.02), static_cast<int>(codeRect.width()));
  EXPECT_GT(darkPixels(image, codeRect), 30);
  // Between glyphs: the space inside the code is shaded, a plain space is not.
  const Rect codeSpace = rangeRect(rich, s.find(" install"), s.find(" install") + 1).insetBy(1, 1);
  EXPECT_EQ(pixelsNear(image, codeSpace, kCodeShade, 0.02),
            static_cast<int>(codeSpace.width() * 2) * static_cast<int>(codeSpace.height() * 2));
  const Rect plainSpace = rangeRect(rich, s.find(" run"), s.find(" run") + 1).insetBy(1, 1);
  EXPECT_EQ(pixelsNear(image, plainSpace, kCodeShade, 0.02), 0);
  // The struck line has a dark stroke across its middle, between the words too.
  const TextLine& third = ui::contentOf<ui::TextContent>(rich).textLayout->lines()[2];
  // Byte 5 after "never" is the space before "this", so the stroke must continue across the gap
  // between words.
  const Rect gap = rangeRect(rich, s.find("never") + 5, s.find("never") + 6);
  EXPECT_GT(
      darkPixels(image, {gap.minX(),
                         ui::contentOf<ui::TextContent>(rich).textOrigin.y + third.frame.minY(),
                         gap.width(), third.frame.height()}),
      2);
  EXPECT_EQ(darkPixels(image, plainSpace), 0) << "a plain space stays blank";
  // The inline image sits on the first line's baseline, 14 points square.
  const Rect image14 = rangeRect(rich, 0, 3);
  EXPECT_NEAR(image14.width(), 14, 0.5);
  // 14 × 14 points is 28 × 28 = 784 pixels at scale 2; more than 700 red means the square fills
  // the area just above the baseline.
  EXPECT_GT(pixelsNear(image, {image14.minX(), baseline - 14, 14, 14}, kBadgeRed, 0.1), 700);
  // No red in the 3 points below the baseline, so the image does not hang below it.
  EXPECT_EQ(pixelsNear(image, {image14.minX(), baseline + 1, 14, 3}, kBadgeRed, 0.1), 0);
  // The selection is highlighted in a pale accent behind its words only.
  const Rect selected = rangeRect(*ui::findIdentifier(graph, "selectable"), 7, 12);
  const Color highlight(0.75, 0.87, 1.0);
  EXPECT_GT(pixelsNear(image, selected, highlight, 0.08), static_cast<int>(selected.width()));
  // Bytes 0 to 6 are "Select", which the drag did not cover.
  const Rect unselected = rangeRect(*ui::findIdentifier(graph, "selectable"), 0, 6);
  EXPECT_EQ(pixelsNear(image, unselected, highlight, 0.08), 0);
}

TEST_F(RenderTest, LabelsDrawAttributedTextThroughTheTextLayout) {
  auto label = std::make_shared<UILabel>(Rect(0, 0, 320, 80));
  label->setBackgroundColor(Color::white());
  label->setNumberOfLines(0);
  label->setAttributedText(richRows());
  const Image image = renderViewToImage(*label, 2);
  keep(renderViewToPNG(*label, 2), "rich_label.png");
  // Only totals over the whole label are checked: shade, link colour and badge red must each
  // appear.
  EXPECT_GT(pixelsNear(image, {0, 0, 320, 80}, kCodeShade, 0.02), 200);
  EXPECT_GT(pixelsNear(image, {0, 0, 320, 80}, kLinkBlue, 0.15), 100);
  EXPECT_GT(pixelsNear(image, {0, 0, 320, 80}, kBadgeRed, 0.1), 700);
}

}  // namespace
}  // namespace tz::testing
