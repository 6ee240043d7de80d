/*
 * Checks Color: hex text both ways, clamping of components, HSB conversion, and dynamic colours
 * that resolve to a plain colour per interface style.
 */
#include "graphics/color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tz {
namespace {

// Six or three hex digits, an optional '#' and optional alpha digits; a short digit counts out of
// 15, so #F008 has alpha 8/15. Empty text, a bare '#', five, ten or non-hex digits and a space are
// refused.
TEST(ColorTest, HexParsing) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  const Case cases[] = {
      {"#FF0000", Color(1, 0, 0, 1)},
      {"00ff00", Color(0, 1, 0, 1)},
      {"#0000FF80", Color(0, 0, 1, 128 / 255.0)},
      {"#F00", Color(1, 0, 0, 1)},
      {"#F008", Color(1, 0, 0, 8 / 15.0)},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"#FF0000FF00", std::nullopt},
      {"# FF000", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Color::fromHex(c.text), c.expected) << c.text;
  }
}

TEST(ColorTest, HexStringRoundTrips) {
  // Alpha is left out unless asked for; 0.5 x 255 rounds to 80 hex and 0.25 x 255 to 40.
  EXPECT_EQ(Color(1, 0.5, 0, 0.25).hexString(), "#FF8000");
  EXPECT_EQ(Color(1, 0.5, 0, 0.25).hexString(true), "#FF800040");
  EXPECT_EQ(Color::fromHex("#12AB34CD")->hexString(true), "#12AB34CD");
}

TEST(ColorTest, ComponentsAreClampedAndNanReadsAsZero) {
  const Color c(2, -1, std::nan(""), 0.5);
  EXPECT_EQ(c.red(), 1);
  EXPECT_EQ(c.green(), 0);
  EXPECT_EQ(c.blue(), 0);
  EXPECT_EQ(c.alpha(), 0.5);
}

TEST(ColorTest, HsbConversionBothWays) {
  struct Case {
    HSBA hsba;
    Color rgb;
  };
  // Hue is a fraction of a turn: 1/3 green, 2/3 blue, 1/6 yellow; zero saturation gives grey at
  // the brightness.
  const Case cases[] = {
      {{0, 1, 1, 1}, Color(1, 0, 0)},
      {{1.0 / 3, 1, 1, 1}, Color(0, 1, 0)},
      {{2.0 / 3, 1, 1, 0.5}, Color(0, 0, 1, 0.5)},
      {{0, 0, 0.5, 1}, Color(0.5, 0.5, 0.5)},
      {{1.0 / 6, 1, 1, 1}, Color(1, 1, 0)},
  };
  for (const Case& c : cases) {
    const Color made = Color::fromHSBA(c.hsba);
    EXPECT_NEAR(made.red(), c.rgb.red(), 1e-12);
    EXPECT_NEAR(made.green(), c.rgb.green(), 1e-12);
    EXPECT_NEAR(made.blue(), c.rgb.blue(), 1e-12);
    EXPECT_EQ(made.alpha(), c.rgb.alpha());
    const HSBA back = c.rgb.hsba();
    EXPECT_NEAR(back.hue, c.hsba.hue, 1e-12);
    EXPECT_NEAR(back.saturation, c.hsba.saturation, 1e-12);
    EXPECT_NEAR(back.brightness, c.hsba.brightness, 1e-12);
  }
  // A hue past a full turn wraps around.
  EXPECT_EQ(Color::fromHSBA({1.5, 1, 1, 1}), Color::fromHSBA({0.5, 1, 1, 1}));
}

TEST(ColorTest, DynamicColourResolvesPerStyle) {
  const Color dark = Color::white(0.1);
  const Color light = Color::white(0.9);
  const Color dynamic = Color::dynamic(dark, light);
  EXPECT_TRUE(dynamic.isDynamic());
  EXPECT_EQ(dynamic.resolved(UserInterfaceStyle::dark), dark);
  EXPECT_EQ(dynamic.resolved(UserInterfaceStyle::light), light);
  // An unspecified style resolves as light.
  EXPECT_EQ(dynamic.resolved(UserInterfaceStyle::unspecified), light);
  EXPECT_FALSE(dynamic.resolved(UserInterfaceStyle::dark).isDynamic());
  EXPECT_EQ(light.resolved(UserInterfaceStyle::dark), light);
  // Equality of dynamic colours is by provider.
  EXPECT_EQ(dynamic, dynamic);
  EXPECT_NE(dynamic, Color::dynamic(dark, light));
  EXPECT_NE(dynamic, light);
}

TEST(ColorTest, NestedDynamicAndAlphaResolve) {
  const Color inner = Color::dynamic(Color::black(), Color::white());
  // Resolving follows a provider that returns another dynamic colour down to a plain one.
  const Color outer = Color::dynamic([inner](UserInterfaceStyle) { return inner; });
  EXPECT_EQ(outer.resolved(UserInterfaceStyle::dark), Color::black());
  // Alpha on a dynamic colour is applied after it resolves, in either style.
  const Color faded = inner.withAlphaComponent(0.5);
  EXPECT_EQ(faded.resolved(UserInterfaceStyle::dark), Color(0, 0, 0, 0.5));
  EXPECT_EQ(faded.resolved(UserInterfaceStyle::light), Color(1, 1, 1, 0.5));
}

}  // namespace
}  // namespace tz
