/*
 * Tests the attributed-text helpers: building strings from optional parts, reading and replacing
 * fonts, measuring bounds, and scaling or fitting the font size to a width. The fixture installs a
 * fixed text measurer so sizes are exact, and removes it after each test. The last test clears the
 * measurer so it measures with the real font backend.
 */
#include "utils/graphics/attributed_text.h"

#include <gtest/gtest.h>

#include "graphics/text_measurer.h"

namespace tz {
namespace {

// Character width 0.5 x size, line height 1 x size: exact numbers.
class AttributedTextTest : public ::testing::Test {
 protected:
  void SetUp() override { setTextMeasurer(std::make_shared<FixedTextMeasurer>(0.5, 1.0)); }
  // Resetting to nullptr after each test stops the fixed measurer from affecting other tests.
  void TearDown() override { setTextMeasurer(nullptr); }
};

TEST_F(AttributedTextTest, BuiltFromParts) {
  const auto full = makeAttributedString("abc", Font::systemFont(10), Color(1, 0, 0),
                                         TextAlignment::center, 4, 1.5);
  const TextAttributes a = attributes(full);
  EXPECT_EQ(a.paragraphStyle, (ParagraphStyle{TextAlignment::center, 4}));
  EXPECT_EQ(a.kern, 1.5);
  EXPECT_EQ(a.foregroundColor, Color(1, 0, 0));
  EXPECT_EQ(font(full), Font::systemFont(10));
  // With no text, font or color, the string is empty and has no attributes. Text alone still has
  // no font.
  const auto bare = makeAttributedString(std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(bare.string(), "");
  EXPECT_EQ(font(bare), std::nullopt);
  EXPECT_EQ(attributes(bare), TextAttributes{});
  EXPECT_FALSE(attributes(makeAttributedString("x", std::nullopt, std::nullopt)).font);
}

// withFont collapses the string to one run. That run takes the first character's attributes plus
// the new font, so the bold run's blue color spreads over the plain part.
TEST_F(AttributedTextTest, WithFontTakesTheFirstCharactersAttributes) {
  TextAttributes bold;
  bold.font = Font::boldSystemFont(12);
  bold.foregroundColor = Color(0, 0, 1);
  TextAttributes plain;
  plain.font = Font::systemFont(12);
  AttributedString text("boldplain", plain);
  text.setAttributes(bold, 0, 4);
  const AttributedString result = withFont(text, Font::systemFont(30));
  ASSERT_EQ(result.runs().size(), 1u);
  EXPECT_EQ(result.string(), "boldplain");
  EXPECT_EQ(result.runs()[0].attributes.font, Font::systemFont(30));
  EXPECT_EQ(result.runs()[0].attributes.foregroundColor, Color(0, 0, 1));
}

TEST_F(AttributedTextTest, BoundingRectAndScaledToFit) {
  const auto text = makeAttributedString("abcd", Font::systemFont(10), std::nullopt);
  // Four characters at 10 points give width 4*0.5*10 = 20 and height 10.
  EXPECT_EQ(boundingRect(text), (Rect{0, 0, 20, 10}));
  struct Case {
    Size target;
    double fontSize;
  };
  const Case cases[] = {
      {{40, 40}, 20},  // width limits: 40 / 20
      {{100, 5}, 5},   // height limits: 5 / 10
      {{0, 50}, 0},    // a zero side gives a zero font
  };
  // The factor is the smaller of target width over text width and target height over text height,
  // and it multiplies the point size.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(font(scaledToFit(text, c.target))->pointSize, c.fontSize);
  }
  // Nothing to measure: factor 1.
  const auto empty = makeAttributedString("", Font::systemFont(10), std::nullopt);
  EXPECT_EQ(scaledToFit(empty, {5, 5}), empty);
  // A string without a font comes back unchanged.
  const AttributedString noFont("abcd");
  EXPECT_EQ(scaledToFit(noFont, {5, 5}), noFont);
}

// fittingFontSize measures the longest word, splitting on spaces and newlines. It returns the
// largest whole size, not above the current one, at which that word fits the width, and 0 below 1
// point. For example, "abcd" is 40 wide at 20 points, so a width of 20 needs size 10.
TEST_F(AttributedTextTest, FittingFontSizeFitsTheLongestWord) {
  struct Case {
    const char* text;
    double size;
    double width;
    double expected;
  };
  const Case cases[] = {
      {"ab abcd\nabc", 20, 20, 10},  // "abcd" is 2 x size wide
      {"ab abcd", 20, 100, 20},      // fits at the current size
      {"ab abcd", 20.9, 100, 20},    // the whole part of the size
      {"abcd", 0.5, 100, 0},         // below 1 point
      {"abcd", 20, 1, 0},            // nothing fits
      {"abcd efgh", 20, 16, 8},      // the first of equally long words
  };
  for (const Case& c : cases) {
    const auto text = makeAttributedString(c.text, Font::systemFont(c.size), std::nullopt);
    EXPECT_DOUBLE_EQ(fittingFontSize(text, c.width), c.expected) << c.text;
  }
  // With no font the size is 0.
  EXPECT_EQ(fittingFontSize(AttributedString("abcd"), 100), 0);
  const auto fitted =
      fitting(makeAttributedString("ab abcd", Font::systemFont(20), std::nullopt), 20);
  // fitting applies the fitting size, 10 here. A string without a font comes back unchanged.
  EXPECT_EQ(font(fitted)->pointSize, 10);
  EXPECT_EQ(fitting(AttributedString("x"), 20), AttributedString("x"));
}

// Real font widths vary by platform, so the test checks a bound instead of an exact size.
// "Wonderful" must fit at the returned size and must not fit one point larger.
TEST(AttributedTextQtTest, FittingWithRealFonts) {
  setTextMeasurer(nullptr);
  const auto text = makeAttributedString("Wonderful day", Font::systemFont(40), std::nullopt);
  const double size = fittingFontSize(text, 100);
  ASSERT_GE(size, 1);
  ASSERT_LT(size, 40);
  const auto word = makeAttributedString("Wonderful", Font::systemFont(size), std::nullopt);
  EXPECT_LE(boundingRect(word).size.width, 100);
  const auto larger = makeAttributedString("Wonderful", Font::systemFont(size + 1), std::nullopt);
  EXPECT_GT(boundingRect(larger).size.width, 100);
}

}  // namespace
}  // namespace tz
