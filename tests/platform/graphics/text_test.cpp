/*
 * Unit tests for AttributedString run bookkeeping and for the text measurers. FixedTextMeasurer's
 * sizes follow from character counts and point size, so exact sizes are checked. The Qt measurer
 * from makeQtTextMeasurer is checked only by ratios, orderings and differences, because real font
 * metrics vary. One test shows that setTextMeasurer installs the measurer that Font::capHeight
 * consults, and that passing nullptr goes back to Qt metrics.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/error.h"
#include "graphics/attributed_string.h"
#include "graphics/text_measurer.h"

namespace tz {
namespace {

// Only the font is set; every other attribute keeps its default.
TextAttributes withFont(const Font& font) {
  TextAttributes attributes;
  attributes.font = font;
  return attributes;
}

TEST(AttributedStringTest, SettingAttributesSplitsAndMergesRuns) {
  const TextAttributes plain = withFont(Font::systemFont(12));
  const TextAttributes bold = withFont(Font::boldSystemFont(12));
  AttributedString s("hello world", plain);
  // Making bytes 0 to 5 bold splits the single run into [0,5) bold and [5,11) plain.
  s.setAttributes(bold, 0, 5);
  ASSERT_EQ(s.runs().size(), 2u);
  EXPECT_EQ(s.runs()[0], (AttributedString::Run{0, 5, bold}));
  EXPECT_EQ(s.runs()[1], (AttributedString::Run{5, 6, plain}));
  EXPECT_EQ(s.attributesAt(4), bold);
  EXPECT_EQ(s.attributesAt(5), plain);
  // An offset past the text gives default attributes, not those of the last run.
  EXPECT_EQ(s.attributesAt(99), TextAttributes{});
  s.setAttributes(plain, 0, 100);  // cut to the text, merged into one run
  ASSERT_EQ(s.runs().size(), 1u);
  EXPECT_EQ(s.runs()[0].length, 11u);
  s.setAttributes(bold, 50, 3);  // past the end: nothing
  EXPECT_EQ(s.runs().size(), 1u);
}

TEST(AttributedStringTest, RangesSnapToWholeCharacters) {
  AttributedString s("a\xC3\xA9z");  // a, e-acute (2 bytes), z
  const TextAttributes bold = withFont(Font::boldSystemFont(12));
  // Offset 2 is the second byte of the letter that starts at 1. The range widens to bytes 1 and 2
  // only, leaving its neighbours untouched.
  s.setAttributes(bold, 2, 1);  // the second byte of the accented letter
  EXPECT_EQ(s.attributesAt(1), bold);
  EXPECT_EQ(s.attributesAt(2), bold);
  EXPECT_EQ(s.attributesAt(0), TextAttributes{});
  EXPECT_EQ(s.attributesAt(3), TextAttributes{});
}

TEST(AttributedStringTest, AppendKeepsBothAttributeRuns) {
  AttributedString s("ab", withFont(Font::systemFont(10)));
  s.append(AttributedString("cd", withFont(Font::systemFont(20))));
  EXPECT_EQ(s.string(), "abcd");
  // attributesAt takes byte offsets into the joined string, so 3 falls in the appended part.
  EXPECT_EQ(s.attributesAt(3).font->pointSize, 20);
  EXPECT_EQ(s.attributesAt(1).font->pointSize, 10);
}

TEST(FixedTextMeasurerTest, MeasuresByCharacterCount) {
  // The sizes below fit 0.5 × point size per character and 1.0 × point size per line: "abcd" at 10
  // points is 4 × 5 = 20 wide and 10 high.
  const FixedTextMeasurer measurer(0.5, 1.0);
  TextAttributes attributes = withFont(Font::systemFont(10));
  EXPECT_EQ(measurer.measure(AttributedString("abcd", attributes)), (Size{20, 10}));
  // The width comes from the widest line, the four characters "cdef", and two lines give 20 high.
  EXPECT_EQ(measurer.measure(AttributedString("ab\ncdef", attributes)), (Size{20, 20}));
  EXPECT_EQ(measurer.measure(AttributedString("", attributes)), (Size{0, 0}));
  attributes.kern = 1;
  // A kern of 1 adds a point per character, 20 + 4 = 24.
  EXPECT_EQ(measurer.measure(AttributedString("abcd", attributes)), (Size{24, 10}));
  // Wrapping at spaces: "aa bb" does not fit in 20 points, "aa " and "bb" do.
  attributes.kern.reset();
  attributes.paragraphStyle = ParagraphStyle{TextAlignment::natural, 4};
  // "aa " is 3 × 5 = 15 wide. Two lines of 10 with 4 points of spacing between them are 24 high.
  EXPECT_EQ(measurer.measure(AttributedString("aa bb", attributes), 20), (Size{15, 24}));
  // A cap height of 7 at 10 points is 0.7 of the size, matching the 14 at 20 points in the next
  // test.
  EXPECT_EQ(measurer.metrics(Font::systemFont(10)).capHeight, 7);
  EXPECT_DOUBLE_EQ(measurer.metrics(Font::systemFont(10)).lineHeight(), 10);
}

TEST(TextMeasurerTest, InstalledMeasurerServesFontsUntilReset) {
  setTextMeasurer(std::make_shared<FixedTextMeasurer>());
  EXPECT_DOUBLE_EQ(Font::systemFont(20).capHeight(), 14);
  setTextMeasurer(nullptr);
  const double qtCap = Font::systemFont(20).capHeight();
  // A real font's cap height lies between half of the point size and the whole of it.
  EXPECT_GT(qtCap, 10);
  EXPECT_LT(qtCap, 20);
}

TEST(QtTextMeasurerTest, RealFontsGrowWithTextSizeAndWeight) {
  const auto measurer = makeQtTextMeasurer();
  const Size small = measurer->measure(AttributedString("Hello", withFont(Font::systemFont(12))));
  const Size large = measurer->measure(AttributedString("Hello", withFont(Font::systemFont(24))));
  EXPECT_GT(small.width, 10);
  // Doubling the point size roughly doubles the width.
  EXPECT_NEAR(large.width / small.width, 2, 0.2);
  EXPECT_GT(large.height, small.height);
  const Size bold = measurer->measure(
      AttributedString("Hello", withFont(Font::systemFont(24, FontWeight::bold))));
  EXPECT_GT(bold.width, large.width);
  const FontMetrics m = measurer->metrics(Font::systemFont(20));
  EXPECT_GT(m.ascender, 0);
  EXPECT_LT(m.descender, 0);
  EXPECT_GT(m.capHeight, m.xHeight);
}

TEST(QtTextMeasurerTest, MonospacedFontsGiveEveryCharacterTheSameAdvance) {
  const auto measurer = makeQtTextMeasurer();
  const auto mono = withFont(Font::monospacedSystemFont(16));
  EXPECT_DOUBLE_EQ(measurer->measure(AttributedString("iiii", mono)).width,
                   measurer->measure(AttributedString("WWWW", mono)).width);
  const auto proportional = withFont(Font::systemFont(16));
  EXPECT_LT(measurer->measure(AttributedString("iiii", proportional)).width,
            measurer->measure(AttributedString("WWWW", proportional)).width);
}

// The widest word is what wrapping keeps whole: Latin words between spaces,
// each letter of Japanese (which may break between any two).
TEST(QtTextMeasurerTest, TheWidestWordIsWhatWrappingKeepsWhole) {
  const auto measurer = makeQtTextMeasurer();
  const auto font = withFont(Font::systemFont(16));
  const auto width = [&](const std::string& text) {
    return measurer->measure(AttributedString(text, font)).width;
  };
  EXPECT_NEAR(measurer->widestWord(AttributedString("a Appearance b", font)), width("Appearance"),
              0.5);
  EXPECT_NEAR(measurer->widestWord(AttributedString("Appearance", font)), width("Appearance"), 0.5);
  const double japanese = measurer->widestWord(AttributedString("日本語", font));
  EXPECT_GT(japanese, 0);
  // Japanese may break between any two letters, so its widest word is one letter, less than half
  // of the three.
  EXPECT_LT(japanese, width("日本語") / 2);
}

TEST(QtTextMeasurerTest, WrappingLineSpacingAndKern) {
  const auto measurer = makeQtTextMeasurer();
  TextAttributes attributes = withFont(Font::systemFont(16));
  const AttributedString text("one two three four five six", attributes);
  const Size line = measurer->measure(text);
  // At half the single-line width, the text must fit that width and take at least two lines.
  const Size wrapped = measurer->measure(text, line.width / 2);
  EXPECT_LE(wrapped.width, line.width / 2);
  EXPECT_GE(wrapped.height, 2 * line.height);
  attributes.paragraphStyle = ParagraphStyle{TextAlignment::natural, 10};
  const Size spaced = measurer->measure(AttributedString("a\nb", attributes));
  attributes.paragraphStyle.reset();
  const Size tight = measurer->measure(AttributedString("a\nb", attributes));
  // Spacing of 10 between two lines adds exactly 10 to the height.
  EXPECT_NEAR(spaced.height - tight.height, 10, 0.01);
  attributes.kern = 5;
  // A kern of 5 on four characters adds about 20. The 5.01 tolerance accepts anything from one
  // character's kern fewer to one more.
  EXPECT_NEAR(measurer->measure(AttributedString("abcd", attributes)).width -
                  measurer->measure(AttributedString("abcd", withFont(Font::systemFont(16)))).width,
              20, 5.01);
}

}  // namespace
}  // namespace tz
