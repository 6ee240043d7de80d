/*
 * Checks that each named system colour resolves to a fixed 8-bit palette entry in the dark and
 * light appearances, and falls back to the light entry when no appearance is given. Each table row
 * pairs a colour factory with its two swatches. The helper converts a swatch to unit components,
 * compares all four channels within 1e-12 and reports the first channel index that differs.
 */
#include "uikit/system_colors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tz {
namespace {

// An 8-bit colour with its alpha, as the platform documents its palette.
struct Swatch {
  // Channels run from 0 to 255 and are divided by 255 before comparison, so 235 becomes about
  // 0.9216. Alpha is already a 0 to 1 fraction and is compared as given.
  int red, green, blue;
  double alpha;
};

::testing::AssertionResult shows(const Color& color, const Swatch& swatch) {
  const double expected[] = {swatch.red / 255.0, swatch.green / 255.0, swatch.blue / 255.0,
                             swatch.alpha};
  const double actual[] = {color.red(), color.green(), color.blue(), color.alpha()};
  for (int i = 0; i < 4; ++i) {
    // The 1e-12 tolerance absorbs only the rounding from the division. A channel off by a single
    // 8-bit step still fails, because it differs by about 0.0039.
    if (std::abs(expected[i] - actual[i]) > 1e-12) {
      // Index 0 to 3 means red, green, blue and alpha, in the order both arrays are built.
      return ::testing::AssertionFailure()
             << "component " << i << " is " << actual[i] << ", not " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(SystemColorsTest, EachColourHasThePlatformsValueInBothAppearances) {
  struct Case {
    const char* name;
    // A plain function pointer, so each row names a colour factory that takes no arguments and is
    // called once per row in the loop.
    Color (*color)();
    Swatch dark, light;
  };
  const Case cases[] = {
      {"label", labelColor, {255, 255, 255, 1}, {0, 0, 0, 1}},
      {"secondary label", secondaryLabelColor, {235, 235, 245, 0.6}, {60, 60, 67, 0.6}},
      {"tertiary label", tertiaryLabelColor, {235, 235, 245, 0.3}, {60, 60, 67, 0.3}},
      {"separator", separatorColor, {84, 84, 88, 0.6}, {60, 60, 67, 0.29}},
      {"opaque separator", opaqueSeparatorColor, {0x38, 0x38, 0x3A, 1}, {0xC6, 0xC6, 0xC8, 1}},
      {"background", systemBackgroundColor, {0, 0, 0, 1}, {255, 255, 255, 1}},
      {"grouped background", systemGroupedBackgroundColor, {0, 0, 0, 1}, {0xF2, 0xF2, 0xF7, 1}},
      {"sheet grouped background",
       sheetGroupedBackgroundColor,
       {0x1C, 0x1C, 0x1E, 1},
       {0xF2, 0xF2, 0xF7, 1}},
      {"sheet secondary grouped background",
       sheetSecondaryGroupedBackgroundColor,
       {0x2C, 0x2C, 0x2E, 1},
       {255, 255, 255, 1}},
      {"fill", systemFillColor, {120, 120, 128, 0.36}, {120, 120, 128, 0.2}},
      {"secondary fill", secondarySystemFillColor, {120, 120, 128, 0.32}, {120, 120, 128, 0.16}},
      {"tertiary fill", tertiarySystemFillColor, {118, 118, 128, 0.24}, {118, 118, 128, 0.12}},
      {"blue", systemBlueColor, {0, 122, 255, 1}, {0, 122, 255, 1}},
      {"red", systemRedColor, {0xFF, 0x45, 0x3A, 1}, {0xFF, 0x3B, 0x30, 1}},
      {"pink", systemPinkColor, {0xFF, 0x37, 0x5F, 1}, {0xFF, 0x2D, 0x55, 1}},
      {"orange", systemOrangeColor, {0xFF, 0x9F, 0x0A, 1}, {0xFF, 0x95, 0x00, 1}},
      {"yellow", systemYellowColor, {0xFF, 0xD6, 0x0A, 1}, {0xFF, 0xCC, 0x00, 1}},
      {"gray", systemGrayColor, {0x8E, 0x8E, 0x93, 1}, {0x8E, 0x8E, 0x93, 1}},
  };
  for (const Case& c : cases) {
    const Color color = c.color();
    // The streamed name and appearance label any failure, so a mismatch says which row and which
    // side failed.
    EXPECT_TRUE(shows(color.resolved(UserInterfaceStyle::dark), c.dark)) << c.name << ", dark";
    EXPECT_TRUE(shows(color.resolved(UserInterfaceStyle::light), c.light)) << c.name << ", light";
    // Without an appearance the light colour stands.
    EXPECT_TRUE(shows(color.resolved(UserInterfaceStyle::unspecified), c.light)) << c.name;
  }
}

}  // namespace
}  // namespace tz
