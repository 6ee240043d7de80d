/*
 * Checks parseHexColor and loadColorCatalogue, which reads a JSON object of named light and dark
 * hex pairs into ColorAssets. Entries lacking a dark value, with an unparsable colour, or that are
 * not objects are dropped. A missing or malformed file gives an empty catalogue.
 */
#include "app/resources/color_assets.h"

#include <gtest/gtest.h>

#include "temporary_folder.h"

namespace tz {
namespace {

TEST(ColorAssetsTest, HexColours) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
  };
  // A leading '#' and six or eight hex digits in either case are needed; the last pair is alpha,
  // so 80 hex is 128 and alpha is 128 / 255.0.
  const Case cases[] = {
      {"#FF0000", Color(1, 0, 0, 1)}, {"#00ff0080", Color(0, 1, 0, 128 / 255.0)},
      {"#000000", Color(0, 0, 0, 1)}, {"FF0000", std::nullopt},
      {"#F00", std::nullopt},         {"#GG0000", std::nullopt},
      {"#FF00001", std::nullopt},     {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto color = parseHexColor(c.text);
    ASSERT_EQ(color.has_value(), c.expected.has_value()) << c.text;
    if (color) {
      EXPECT_EQ(color->hexString(true), c.expected->hexString(true)) << c.text;
    }
  }
}

TEST(ColorAssetsTest, CatalogueKeepsOnlyCompleteEntries) {
  testing::TemporaryFolder folder;
  auto file = folder.write("colors.json", R"({
    "good": {"light": "#112233", "dark": "#445566"},
    "no-dark": {"light": "#112233"},
    "bad-hex": {"light": "#112233", "dark": "blue"},
    "not-object": "#112233"
  })");
  auto catalogue = loadColorCatalogue(file);
  ASSERT_EQ(catalogue.size(), 1u);
  const ColorAsset& good = catalogue.at("good");
  EXPECT_EQ(good.light.hexString(), "#112233");
  EXPECT_EQ(good.dark.hexString(), "#445566");
  Color dynamic = good.dynamicColor();
  // The dynamic colour gives dark only for the dark style; light and unspecified both resolve to
  // the light value.
  EXPECT_EQ(dynamic.resolved(UserInterfaceStyle::dark).hexString(), "#445566");
  EXPECT_EQ(dynamic.resolved(UserInterfaceStyle::light).hexString(), "#112233");
  EXPECT_EQ(dynamic.resolved(UserInterfaceStyle::unspecified).hexString(), "#112233");

  EXPECT_TRUE(loadColorCatalogue(folder.path() / "missing.json").empty());
  EXPECT_TRUE(loadColorCatalogue(folder.write("broken.json", "[1, 2")).empty());
}

TEST(ColorAssetsTest, AppColoursByName) {
  for (const char* name : {"accent-blue", "background-primary", "foreground-secondary-meadow"}) {
    auto color = namedColor(name);
    ASSERT_TRUE(color.has_value()) << name;
    EXPECT_EQ(color->name, name);
  }
  EXPECT_FALSE(namedColor("accent-red").has_value());
}

}  // namespace
}  // namespace tz
