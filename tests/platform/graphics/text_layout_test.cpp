/*
 * Exercises TextLayout from end to end. Each test builds an AttributedString, lays it out with
 * optional TextLayoutOptions, and checks the lines, size, truncation and alignment against the
 * height of one measured letter, so the checks hold whatever font systemFont resolves to. The
 * hit-testing tests tie caretRect, lineIndexAt, offsetAt, selectionRects and linkAt to one another
 * rather than to fixed coordinates. Further tests cover inline image attachments, invalid UTF-8
 * repaired when the string is built, a one-paragraph text of about a megabyte, and
 * TextLayout::make handing back an equal layout only for equal text and options.
 */
#include "graphics/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/bitmap.h"
#include "graphics/utf8.h"

namespace tz {
namespace {

// Attributes that carry only a system font, 17 points unless a size is given.
TextAttributes plain(double size = 17) {
  TextAttributes attributes;
  attributes.font = Font::systemFont(size);
  return attributes;
}

// A lineLimit of 0 puts no cap on lines: the 0-limit cases below wrap the sentence to six lines
// without truncating.
TextLayoutOptions wrappedAt(double width, int lineLimit = 0) {
  TextLayoutOptions options;
  options.width = width;
  options.lineLimit = lineLimit;
  return options;
}

// Long enough to need six lines at 120 points and to be cut at a two-line limit, as the cases
// below expect.
const std::string kSentence = "The quick brown fox jumps over the lazy dog again and again";

TEST(TextLayoutTest, WrapsLimitsTruncatesAndAligns) {
  // The height of one line of the same font. Case heights are checked as whole multiples of it, so
  // no exact font metric is built into the test.
  const double lineHeight = TextLayout(AttributedString("X", plain())).size().height;
  ASSERT_GT(lineHeight, 15);
  struct Case {
    const char* name;
    std::string text;
    double width;
    int lineLimit;
    std::optional<TextAlignment> alignment;
    std::size_t lines;
    bool truncated;
  };
  // A trailing newline opens an empty second line, and an infinite width turns wrapping off.
  const std::vector<Case> cases = {
      {"one line fits", "Hello", 300, 0, {}, 1, false},
      {"wraps at the width", kSentence, 120, 0, {}, 6, false},
      {"line breaks count", "a\nb\nc", 300, 0, {}, 3, false},
      {"final break opens a line", "a\n", 300, 0, {}, 2, false},
      {"limit cuts with an ellipsis", kSentence, 120, 2, {}, 2, true},
      {"limit above the need", "short", 120, 3, {}, 1, false},
      {"no wrapping without a width",
       kSentence,
       std::numeric_limits<double>::infinity(),
       0,
       {},
       1,
       false},
      {"centred", "Hi", 200, 0, TextAlignment::center, 1, false},
      {"right", "Hi", 200, 0, TextAlignment::right, 1, false},
      {"empty text keeps one line", "", 200, 0, {}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayoutOptions options = wrappedAt(c.width, c.lineLimit);
    options.alignment = c.alignment;
    const TextLayout layout(AttributedString(c.text, plain()), options);
    EXPECT_EQ(layout.lines().size(), c.lines);
    EXPECT_EQ(layout.isTruncated(), c.truncated);
    // Skipped for the infinite width, where the bound would check nothing.
    if (std::isfinite(c.width)) {
      EXPECT_LE(layout.size().width, c.width);
    }
    // Empty text still gives one line, but its height is not held to lineHeight, so only non-empty
    // cases check it.
    if (!c.text.empty()) {
      EXPECT_NEAR(layout.size().height, lineHeight * static_cast<double>(c.lines), 0.01);
    }
    if (c.truncated) {
      const std::string& shown = layout.text().string();
      // The shown text ends in the three bytes that truncation appends.
      EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
      // Up to visibleLength, the shown text is the source byte for byte. More than ten bytes must
      // survive two lines at 120 points.
      EXPECT_EQ(shown.substr(0, layout.visibleLength()), c.text.substr(0, layout.visibleLength()));
      EXPECT_GT(layout.visibleLength(), 10u);
    }
    if (c.alignment) {
      const Rect line = layout.lines().front().frame;
      // Alignment uses the full width. Centred leaves half the spare space on the left and right
      // leaves all of it, so a 40-point line in 200 starts at 80 or at 160.
      const double expected = *c.alignment == TextAlignment::center ? (c.width - line.width()) / 2
                                                                    : c.width - line.width();
      EXPECT_NEAR(line.minX(), expected, 0.01);
    }
  }
}

TEST(TextLayoutTest, LineSpacingAddsBetweenLines) {
  TextAttributes spaced = plain();
  spaced.paragraphStyle = ParagraphStyle{TextAlignment::left, 6};
  const TextLayout tight(AttributedString("a\nb\nc", plain()));
  const TextLayout loose(AttributedString("a\nb\nc", spaced));
  // Three lines have two gaps, so the extra height is 2 × 6 = 12. The second line sits one gap, 6
  // points, lower.
  EXPECT_NEAR(loose.size().height - tight.size().height, 12, 0.01);
  EXPECT_NEAR(loose.lines()[1].frame.minY() - tight.lines()[1].frame.minY(), 6, 0.01);
}

TEST(TextLayoutTest, HitTestingRoundTripsThroughCaretRects) {
  // ASCII, two-byte, three-byte and four-byte characters over three lines.
  const std::string text =
      "ab\xC3\xA9 caf\xC3\xA9 \xE2\x82\xAC 12 \xF0\x9F\x98\x80 end\nsecond line";
  // A width of 90 forces soft wraps, so the walk crosses both wrapped and hard line boundaries.
  const TextLayout layout(AttributedString(text, plain()), wrappedAt(90));
  ASSERT_GE(layout.lines().size(), 3u);
  // Steps a whole character at a time with utf8::next and includes the end offset text.size(). The
  // break at that offset ends the walk.
  for (std::size_t offset = 0; offset <= text.size(); offset = utf8::next(text, offset)) {
    SCOPED_TRACE(offset);
    const Rect caret = layout.caretRect(offset);
    EXPECT_EQ(caret.width(), TextLayout::kCaretWidth);
    const std::size_t line = layout.lineIndexAt(offset);
    // Every caret, including one at a line's end, starts at the top of the line that lineIndexAt
    // reports.
    EXPECT_EQ(caret.minY(), layout.lines()[line].frame.minY());
    // A point on the caret's left edge comes back to the same offset, except
    // at a soft wrap, where the end of one line is the start of the next.
    const std::size_t back = layout.offsetAt(caret.origin.offsetBy(0, caret.height() / 2));
    // A soft wrap is a line start that does not follow a newline. There offsetAt may pick either
    // line, so the round trip is not checked.
    const bool atSoftWrap =
        line > 0 && offset == layout.lines()[line].start && text[offset - 1] != '\n';
    if (!atSoftWrap) {
      EXPECT_EQ(back, offset);
    }
    if (offset == text.size()) break;
  }
  // Points inside a character snap to its nearer edge, never into its bytes.
  const Rect euro = layout.caretRect(text.find("\xE2\x82\xAC"));
  const Rect after = layout.caretRect(text.find("\xE2\x82\xAC") + 3);
  // One point into the three-byte character is still nearer its left edge, so it must give the
  // character's start and not an offset between its bytes.
  const std::size_t inside = layout.offsetAt({euro.minX() + 1, euro.midY()});
  EXPECT_EQ(inside, text.find("\xE2\x82\xAC"));
  // One point before the next caret rounds forward to the offset just past the three bytes.
  EXPECT_EQ(layout.offsetAt({after.minX() - 1, after.midY()}), text.find("\xE2\x82\xAC") + 3);
  // Points above and below fall on the first and last lines.
  EXPECT_EQ(layout.offsetAt({-5, -50}), 0u);
  // This point lies right of and below every line, so it clamps to the end of the text.
  EXPECT_EQ(layout.offsetAt({500, 500}), text.size());
}

TEST(TextLayoutTest, SelectionRectsCoverEachLineOfTheRange) {
  const std::string text = "first line\nsecond line\nthird";
  // No width is given, so only the two newlines break lines.
  const TextLayout layout(AttributedString(text, plain()));
  // Within one line: from the caret at the start to the caret at the end.
  const std::vector<Rect> word = layout.selectionRects(0, 5);
  ASSERT_EQ(word.size(), 1u);
  EXPECT_EQ(word[0].minX(), layout.caretRect(0).minX());
  EXPECT_EQ(word[0].maxX(), layout.caretRect(5).minX());
  EXPECT_EQ(word[0].height(), layout.lines()[0].frame.height());
  // Across lines: one box per line, the line break shown on the lines it ends.
  const std::vector<Rect> across = layout.selectionRects(6, text.find("third") + 2);
  ASSERT_EQ(across.size(), 3u);
  EXPECT_EQ(across[0].minX(), layout.caretRect(6).minX());
  // The box is strictly wider than the last letter's caret because it also shows the newline that
  // ends the line.
  EXPECT_GT(across[0].maxX(), layout.caretRect(10).minX());
  // The middle line is selected whole, from the left edge.
  EXPECT_EQ(across[1].minX(), 0);
  EXPECT_EQ(across[2].maxX(), layout.caretRect(text.find("third") + 2).minX());
  EXPECT_EQ(across[2].minY(), layout.lines()[2].frame.minY());
  // Reversed and empty ranges.
  EXPECT_EQ(layout.selectionRects(5, 0), word);
  // An empty range gives no boxes, not a zero-width one.
  EXPECT_TRUE(layout.selectionRects(3, 3).empty());
}

TEST(TextLayoutTest, FindsTheLinkUnderAPoint) {
  AttributedString text("Read ", plain());
  TextAttributes link = plain();
  link.link = "https://example.com/docs";
  link.underline = true;
  // The link covers bytes 5 to 13, after the five bytes of "Read ".
  text.append(AttributedString("the docs", link));
  text.append(AttributedString(" now", plain()));
  const TextLayout layout(text);
  const Rect start = layout.caretRect(5);
  const Rect end = layout.caretRect(13);
  const double y = start.midY();
  // The midpoint of carets 5 and 13 is inside the link. Three points outside either caret falls on
  // plain text, and 100 points lower misses the only line.
  EXPECT_EQ(layout.linkAt({(start.minX() + end.minX()) / 2, y}), "https://example.com/docs");
  EXPECT_EQ(layout.linkAt({start.minX() - 3, y}), std::nullopt);
  EXPECT_EQ(layout.linkAt({end.minX() + 3, y}), std::nullopt);
  EXPECT_EQ(layout.linkAt({(start.minX() + end.minX()) / 2, y + 100}), std::nullopt);
}

// Letters a font draws as one glyph ("fi", "ffl") are part of the link
// all along, as are the other letters.
TEST(TextLayoutTest, EveryPointOfALinksLettersFindsIt) {
  // "link" has no letters that join, so it is the control case for the other words.
  for (const char* word : {"file", "official", "flow", "waffle", "link"}) {
    SCOPED_TRACE(word);
    AttributedString text("Open ", plain());
    TextAttributes link = plain();
    link.link = "https://example.com/";
    text.append(AttributedString(word, link));
    text.append(AttributedString(" now", plain()));
    const TextLayout layout(text);
    const double from = layout.caretRect(5).minX();
    const double to = layout.caretRect(5 + std::string(word).size()).minX();
    const double y = layout.caretRect(5).midY();
    // Samples every half point across the word and stays a quarter point inside each end, so
    // rounding at the edges cannot decide the result.
    for (double x = from + 0.25; x < to - 0.25; x += 0.5) {
      EXPECT_EQ(layout.linkAt({x, y}), "https://example.com/") << "at " << x - from;
    }
  }
}

TEST(TextLayoutTest, InlineImagesTakeTheirWidthAndHeight) {
  auto bitmap = Bitmap::make(4, 4);
  ASSERT_TRUE(bitmap);
  const Image image(std::shared_ptr<const Bitmap>(std::move(bitmap)));
  AttributedString text("a", plain());
  // A 40 by 30 attachment with -2 is expected below to stand 30 − 2 = 28 points above the
  // baseline.
  text.append(AttributedString::withAttachment({image, {40, 30}, -2}, plain()));
  text.append(AttributedString("b", plain()));
  const TextLayout layout(text);
  const std::size_t imageAt = 1;
  // The attachment takes three bytes of the string, so the caret after it is at offset 4.
  const std::size_t afterImage = imageAt + 3;
  // The distance between the carets on either side equals the image's width.
  EXPECT_NEAR(layout.caretRect(afterImage).minX() - layout.caretRect(imageAt).minX(), 40, 0.5);
  const TextLayout alone(AttributedString("ab", plain()));
  // The line grows so that the image stands 28 points above the baseline.
  EXPECT_GT(layout.size().height, alone.size().height);
  EXPECT_NEAR(layout.lines()[0].baseline - layout.lines()[0].frame.minY(), 28, 0.5);
}

TEST(TextLayoutTest, RepairsInvalidUtf8AndLaysOutAMegabyteLine) {
  const AttributedString broken(std::string("ok\xC3 \xFF\xFE end \xED\xA0\x80!"), plain());
  // The string is valid as soon as it is built, before any layout. Two stray bytes give two
  // replacements, while a three-byte run gives one.
  EXPECT_TRUE(utf8::isValid(broken.string()));
  EXPECT_EQ(broken.string(), "ok\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD end \xEF\xBF\xBD!");
  const TextLayout repaired(broken, wrappedAt(100));
  EXPECT_GT(repaired.size().width, 0);

  std::string huge;
  // Words such as "word42 " repeat until the text passes a million bytes, as one paragraph with no
  // newline.
  for (int i = 0; huge.size() < 1'000'000; ++i) huge += "word" + std::to_string(i % 97) + ' ';
  const TextLayout wrapped(AttributedString(huge, plain(12)), wrappedAt(390));
  EXPECT_GT(wrapped.lines().size(), 1000u);
  // The last line ends at the final byte, so wrapping drops no text.
  EXPECT_EQ(wrapped.lines().back().end, huge.size());
  // One point above the bottom falls on the last line, and x = 0 maps to that line's start.
  EXPECT_EQ(wrapped.offsetAt({0, wrapped.size().height - 1}), wrapped.lines().back().start);
  // A limit of 3 still gives exactly three lines for this input, marked truncated.
  const TextLayout limited(AttributedString(huge, plain(12)), wrappedAt(390, 3));
  EXPECT_EQ(limited.lines().size(), 3u);
  EXPECT_TRUE(limited.isTruncated());
}

TEST(TextLayoutTest, CachedLayoutsAreReusedUntilTextOrWidthChange) {
  const AttributedString text(kSentence, plain());
  const auto first = TextLayout::make(text, wrappedAt(200));
  // Equal text and width give back a layout equal to the first. A different width, or one more
  // character, gives a different one.
  EXPECT_EQ(TextLayout::make(text, wrappedAt(200)), first);
  EXPECT_NE(TextLayout::make(text, wrappedAt(150)), first);
  EXPECT_NE(TextLayout::make(AttributedString(kSentence + "!", plain()), wrappedAt(200)), first);
}

}  // namespace
}  // namespace tz
