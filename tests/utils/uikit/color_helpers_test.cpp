/*
 * Tests the colour helpers: parsing of hex and component texts and the assertion they report, hex
 * and packed pixel output, brightness, similarity and blending, and images filled with a colour.
 * Each test runs in the UIKit helper fixture, whose tracker records reported assertion domains and
 * whose screen scale sets image pixel sizes. expectColor compares optional colours with a
 * tolerance of 1e-9 per component, so values like 128/255 need not match to the bit.
 */
#include "utils/uikit/color_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "comma_decimal_locale.h"
#include "tests/utils/uikit/uikit_test_fixture.h"

namespace tz {
namespace {

using testing::UIKitHelpersTest;

class ColorHelpersTest : public UIKitHelpersTest {};

// Passes when both are empty. Otherwise it stops at the first mismatch in presence, then compares
// red, green, blue and alpha each within 1e-9, tagging failures with what.
void expectColor(const std::optional<Color>& actual, const std::optional<RGBA>& expected,
                 const std::string& what) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
  // The assertion above makes both empty here, so nothing is left to compare.
  if (!actual) return;
  RGBA got = rgba(*actual);
  EXPECT_NEAR(got.red, expected->red, 1e-9) << what;
  EXPECT_NEAR(got.green, expected->green, 1e-9) << what;
  EXPECT_NEAR(got.blue, expected->blue, 1e-9) << what;
  EXPECT_NEAR(got.alpha, expected->alpha, 1e-9) << what;
}

TEST_F(ColorHelpersTest, HexTextsAndTheirFaults) {
  struct Case {
    std::string text;
    std::optional<RGBA> expected;
    bool reported;
  };
  // A leading '#', surrounding whitespace and lowercase digits are accepted, and eight digits add
  // alpha as the last byte, so 80 gives 128/255. Six characters that are not all hex still parse
  // without a report, while a wrong length gives no colour and one report.
  const Case cases[] = {
      {"#ff0000", RGBA{1, 0, 0, 1}, false},
      {"ff0000", RGBA{1, 0, 0, 1}, false},
      {"  FF0000\n", RGBA{1, 0, 0, 1}, false},
      {"FF000080", RGBA{1, 0, 0, 128.0 / 255}, false},
      {"#00FF007F", RGBA{0, 1, 0, 127.0 / 255}, false},
      {"GGGGGG", RGBA{0, 0, 0, 1}, false},             // six characters that do not scan
      {"12GGGG", RGBA{0, 0, 0x12 / 255.0, 1}, false},  // scanning stops at G
      {"#FFF", std::nullopt, true},
      {"", std::nullopt, true},
      {"##FF0000", std::nullopt, true},  // only one "#" is dropped
      {"FF00000", std::nullopt, true},
  };
  for (const auto& c : cases) {
    // Clearing first keeps each case's reports to its own call.
    tracker_.clear();
    expectColor(colorWithHex(c.text), c.expected, "'" + c.text + "'");
    auto domains = tracker_.domains();
    // A bad text must report exactly once, with this domain, and a good one must report nothing.
    if (c.reported) {
      EXPECT_EQ(domains, std::vector<std::string>{"[Assertion]: Incorrect Hex Format"}) << c.text;
    } else {
      EXPECT_TRUE(domains.empty()) << c.text;
    }
  }
}

TEST_F(ColorHelpersTest, HexStringTruncatesComponents) {
  EXPECT_EQ(hexString(Color::white()), "FFFFFF");
  // Alpha is appended only when it is not 1. 0.5 x 255 = 127.5 is cut to 127, written 7F.
  EXPECT_EQ(hexString(Color::white(1, 0.5)), "FFFFFF7F");
  EXPECT_EQ(hexString(Color(1, 0, 0)), "FF0000");
  // 0.25 x 255 = 63.75 is cut to 63, so 3F.
  EXPECT_EQ(hexString(Color(0.5, 0.25, 0)), "7F3F00");
  // Round trip of an opaque colour.
  expectColor(colorWithHex(hexString(Color(0, 1, 1))), RGBA{0, 1, 1, 1}, "round trip");
}

struct ComponentCase {
  std::string text;
  std::string separator;
  std::optional<RGBA> expected;
};

// Three parts give alpha 1 and four give alpha. Two or five parts, an empty part, trailing letters
// or a non-number part give no colour. Exponents, a leading '+', '-0' and a missing leading zero
// are read.
const ComponentCase kComponentCases[] = {
    {"0.5 0.25 1", " ", RGBA{0.5, 0.25, 1, 1}},
    {"0.5 0.25 1 0.75", " ", RGBA{0.5, 0.25, 1, 0.75}},
    {"0.5, 0.25, 1", ",", RGBA{0.5, 0.25, 1, 1}},
    {"0.5 x 1 1", " ", std::nullopt},
    {"0.1 0.2 0.3 0.4 0.5", " ", std::nullopt},
    {"0.1 0.2", " ", std::nullopt},
    {"0.1  0.2 0.3", " ", std::nullopt},  // an empty part is not a number
    {"1e0 0 0", " ", RGBA{1, 0, 0, 1}},
    {"+.5 -0 1", " ", RGBA{0.5, 0, 1, 1}},
    {"0.5abc 0 0", " ", std::nullopt},
    {"0,5 0,25 1", " ", std::nullopt},  // the decimal point is a point
};

// Shared by the C-locale and comma-locale tests, so both check the same cases and the description
// round trip.
void expectComponentTexts(const std::string& where) {
  for (const auto& c : kComponentCases) {
    expectColor(colorWithComponents(c.text, c.separator), c.expected, where + " '" + c.text + "'");
  }
  // The description reads back.
  Color color(0.5, 0.25, 1, 0.75);
  // 1 is written as 1.0, while 0.5 and 0.25 keep their shortest form. The one-argument
  // colorWithComponents reads the space-separated description back.
  EXPECT_EQ(rgbaDescription(color), "0.5 0.25 1.0 0.75") << where;
  expectColor(colorWithComponents(rgbaDescription(color)), RGBA{0.5, 0.25, 1, 0.75},
              where + " description");
}

TEST_F(ColorHelpersTest, ComponentTexts) { expectComponentTexts("C locale"); }

// A desktop whose locale writes a decimal comma reads the same components.
TEST_F(ColorHelpersTest, ComponentTextsReadTheSameUnderADecimalCommaLocale) {
  testing::CommaDecimalLocale commaLocale;
  // The test stops if the comma locale is not active, since the run would then only repeat the
  // C-locale checks.
  ASSERT_TRUE(commaLocale.active()) << "localedef could not make the comma locale";
  expectComponentTexts("comma locale");
}

TEST_F(ColorHelpersTest, PixelValuesRoundTrip) {
  // Packed as blue, green, red, alpha from the high byte down. Opaque red is 0x0000FFFF = 65535,
  // transparent blue is 0xFF000000, and green at half alpha is 0x00FF007F, with 0.5 cut to 127.
  EXPECT_EQ(pixelValue(Color(1, 0, 0)), 65535u);
  expectColor(colorWithPixelValue(65535), RGBA{1, 0, 0, 1}, "red");
  EXPECT_EQ(pixelValue(Color(0, 0, 1, 0)), 0xFF000000u);
  EXPECT_EQ(pixelValue(Color(0, 1, 0, 0.5)), 0x00FF007Fu);
  expectColor(colorWithPixelValue(0x00FF007F), RGBA{0, 1, 0, 127.0 / 255}, "green");
}

TEST_F(ColorHelpersTest, BrightnessSimilarityAndBlending) {
  // Red alone weighs 0.299, and white sums to 1.
  EXPECT_DOUBLE_EQ(brightness(Color(1, 0, 0)), 0.299);
  EXPECT_DOUBLE_EQ(brightness(Color::white()), 1);
  EXPECT_TRUE(isLight(Color::white()));
  EXPECT_FALSE(isLight(Color(0, 0, 1)));
  // isLight needs brightness strictly above 0.5.
  EXPECT_FALSE(isLight(Color::white(0.5)));  // exactly 0.5 is not light

  Color color(0.2, 0.4, 0.6, 0.8);
  EXPECT_TRUE(isSimilar(color, color, 0.001));
  // Tolerance 0 fails even for equal colours, so the comparison is strict. An absent colour is
  // never similar.
  EXPECT_FALSE(isSimilar(color, color, 0));
  EXPECT_FALSE(isSimilar(color, std::nullopt, 1));
  // Distance 0.1: similar for a tolerance above 0.05.
  EXPECT_TRUE(isSimilar(color, Color(0.3, 0.4, 0.6, 0.8), 0.051));
  EXPECT_FALSE(isSimilar(color, Color(0.3, 0.4, 0.6, 0.8), 0.049));

  // The fraction weighs the first colour. 1 x 0.25 + 0 x 0.75 gives red and alpha 0.25, and blue
  // is 0 x 0.25 + 1 x 0.75 = 0.75.
  RGBA half = rgba(blended(Color(1, 0, 0, 1), Color(0, 0, 1, 0), 0.25));
  EXPECT_EQ(half, (RGBA{0.25, 0, 0.75, 0.25}));
  EXPECT_EQ(rgba(mixedWithWhite(Color(0, 0, 0), 0.5)), (RGBA{0.5, 0.5, 0.5, 1}));
  // mixedWithBlack keeps a quarter of white here, giving 0.25 grey.
  EXPECT_EQ(rgba(mixedWithBlack(Color(1, 1, 1), 0.25)), (RGBA{0.25, 0.25, 0.25, 1}));
  EXPECT_EQ(hsba(Color(1, 0, 0)).saturation, 1);
  // Without an opacity the colour is unchanged. With 0.5, its alpha 0.8 becomes 0.4.
  EXPECT_EQ(swiftUIColor(color), color);
  EXPECT_EQ(rgba(swiftUIColor(color, 0.5)), (RGBA{0.2, 0.4, 0.6, 0.4}));
  // The first colour is the dark variant. Fading multiplies each variant's alpha: 0.5 x 0.5 = 0.25
  // in dark and 1 x 0.5 = 0.5 in light.
  Color dynamic = Color::dynamic(Color(0, 0, 0, 0.5), Color(1, 1, 1, 1));
  Color faded = swiftUIColor(dynamic, 0.5);
  EXPECT_DOUBLE_EQ(faded.resolved(UserInterfaceStyle::dark).alpha(), 0.25);
  EXPECT_DOUBLE_EQ(faded.resolved(UserInterfaceStyle::light).alpha(), 0.5);
}

TEST_F(ColorHelpersTest, ColourImagesAreDrawnAtTheScreenScale) {
  Image dot = imageOfColor(Color(1, 0, 0));
  EXPECT_EQ(dot.size(), (Size{1, 1}));
  // A 1 x 1 point image is 3 pixels wide at the fixture's screen scale.
  EXPECT_EQ(dot.pixelWidth(), 3);

  // 10 x 10 points with corner radius 5 is 30 x 30 pixels, so pixel (15, 15) is its centre.
  Image rounded = imageOfColor(Color(0, 0, 1), {10, 10}, 5);
  ASSERT_TRUE(rounded.hasBitmap());
  EXPECT_EQ(rounded.pixelWidth(), 30);
  const Bitmap& bitmap = *rounded.bitmap();
  // The corner lies outside the rounded rectangle; the centre is filled.
  EXPECT_EQ(bitmap.pixel(0, 0).a, 0);
  auto centre = bitmap.pixel(15, 15);
  EXPECT_EQ(centre.a, 255);
  EXPECT_EQ(centre.b, 255);
  EXPECT_EQ(centre.r, 0);

  // A zero size yields an image without a bitmap.
  EXPECT_FALSE(imageOfColor(Color::black(), {0, 0}).hasBitmap());
}

}  // namespace
}  // namespace tz
