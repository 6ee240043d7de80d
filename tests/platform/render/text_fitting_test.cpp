#include "render/detail/text_fitting.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace tz::testing {
namespace {

using render_support::truncated;

// Texts of at most `limit` characters fit (the ellipsis counts as one).
std::function<bool(const AttributedString&)> atMost(std::size_t limit) {
  return [limit](const AttributedString& text) {
    std::size_t characters = 0;
    for (char c : text.string()) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters <= limit;
  };
}

TEST(TextFitting, TruncatesAtTheAskedPlaceKeepingWholeCharacters) {
  struct Case {
    std::string text;
    NSLineBreakMode mode;
    std::size_t limit;
    std::string expected;
  };
  const Case cases[] = {
      {"abcdefghij", NSLineBreakMode::byTruncatingTail, 6, "abcde\u2026"},
      {"abcdefghij", NSLineBreakMode::byTruncatingHead, 6, "\u2026fghij"},
      {"abcdefghij", NSLineBreakMode::byTruncatingMiddle, 6, "abc\u2026ij"},
      {"abcdefghij", NSLineBreakMode::byTruncatingTail, 10, "abcdefghij"},  // fits as is
      {"abc de", NSLineBreakMode::byTruncatingTail, 5, "abc\u2026"},        // no space before it
      {"\u00e4\u00f6\u00fc\u00df", NSLineBreakMode::byTruncatingTail, 3, "\u00e4\u00f6\u2026"},
      {"abcdef", NSLineBreakMode::byTruncatingTail, 0, "\u2026"},  // nothing fits
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncated(AttributedString(c.text), c.mode, atMost(c.limit)).string(), c.expected)
        << c.text << " limit " << c.limit;
  }
}

TEST(TextFitting, EllipsisTakesTheAttributesOfItsNeighbour) {
  TextAttributes bold;
  bold.font = Font::boldSystemFont(20);
  AttributedString text("abc", {});
  text.append(AttributedString("defgh", bold));
  const AttributedString cut = truncated(text, NSLineBreakMode::byTruncatingTail, atMost(6));
  EXPECT_EQ(cut.string(), "abcde\u2026");
  EXPECT_EQ(cut.attributesAt(cut.length() - 1).font, bold.font);
  EXPECT_EQ(cut.attributesAt(0).font, std::nullopt);
}

TEST_F(RenderTest, LabelTextIsFittedToItsBounds) {
  UILabel label;
  label.setText("A rather long sentence for a small label");
  label.setFont(Font::systemFont(17));
  // One line, tail truncation: cut with an ellipsis and no wider than the bounds.
  auto fitted = render_support::fitLabelText(label, {100, 30});
  EXPECT_FALSE(fitted.wraps);
  EXPECT_LE(fitted.size.width, 100.5);
  EXPECT_EQ(fitted.text.string().rfind("\u2026"), fitted.text.length() - 3);

  // Clipping keeps the whole text for the bounds to cut.
  label.lineBreakMode = NSLineBreakMode::byClipping;
  EXPECT_EQ(render_support::fitLabelText(label, {100, 30}).text.string(), label.text());

  // Shrinking to fit keeps the text and makes the font smaller.
  label.lineBreakMode = NSLineBreakMode::byTruncatingTail;
  label.adjustsFontSizeToFitWidth = true;
  label.minimumScaleFactor = 0.1;
  fitted = render_support::fitLabelText(label, {100, 30});
  EXPECT_EQ(fitted.text.string(), label.text());
  EXPECT_LT(fitted.text.attributesAt(0).font->pointSize, 17);
  EXPECT_LE(fitted.size.width, 100.5);

  // Any number of lines wraps the whole text.
  label.adjustsFontSizeToFitWidth = false;
  label.setNumberOfLines(0);
  fitted = render_support::fitLabelText(label, {100, 30});
  EXPECT_TRUE(fitted.wraps);
  EXPECT_EQ(fitted.text.string(), label.text());
  EXPECT_GT(fitted.size.height, 2 * 17);
}

}  // namespace
}  // namespace tz::testing
