/*
 * Checks how a region code maps to a flag image, and the region's JSON form, id and hash. The
 * mapping covers the asset name derived from the code and a fallback flag for territories that
 * have no image of their own. It also checks that a code matching nothing gives an absent flag
 * rather than an error. Flags come from the same namedImage catalogue the tests query directly, so
 * the expectations follow the bundled assets.
 */
#include "app/model/region.h"

#include <gtest/gtest.h>

#include "app/model/language.h"
#include "app/resources/image_assets.h"
#include "foundation/error.h"

namespace tz {
namespace {

TEST(RegionTest, FlagImageNames) {
  // Each pair is a code and the asset name flagImageName must give for it; an empty code gives an
  // empty name.
  const std::pair<const char*, const char*> cases[] = {
      {"US", "united states"},
      {"BA", "bosnia and herzegovina"},  // "&" becomes "and", spaces stay
      {"TT", "trinidad and tobago"},
      {"KN", "st. kitts and nevis"},
      {"TR", "türkiye"},
      {"QQ", "qq"},  // unknown: the code itself, lower-cased
      {"", ""},
  };
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(flagImageName(code), name) << code;
  }
}

TEST(RegionTest, FlagsOfTheRegionsOfEveryOfferedLanguage) {
  for (const auto& language : Language::supported()) {
    // Every supported language must carry a region code, and that region must have a flag 30 by 20
    // in size.
    ASSERT_TRUE(language.regionCode.has_value());
    Region region{*language.regionCode};
    auto flag = region.flagImage();
    ASSERT_TRUE(flag.has_value()) << region.code;
    EXPECT_EQ(flag->size, (Size{30, 20})) << region.code;
  }
}

TEST(RegionTest, TerritoriesWithoutAFlagShowTheirStandIn) {
  const std::pair<const char*, const char*> cases[] = {
      {"UM", "united states"}, {"EA", "spain"},  {"SH", "united kingdom"},
      {"CX", "australia"},     {"SJ", "norway"}, {"RE", "france"},
  };
  for (const auto& [code, standIn] : cases) {
    // The code's own name must find no image, so any flag returned has to come from the fallback
    // table. Comparing layer counts is a cheap check that it is the expected country's image.
    ASSERT_FALSE(namedImage(flagImageName(code)).has_value()) << code << " has a flag of its own";
    auto flag = Region{code}.flagImage();
    ASSERT_TRUE(flag.has_value()) << code;
    auto expected = namedImage(standIn);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(flag->layers.size(), expected->layers.size()) << code;
  }
  // Pins the fallback table's size, so adding or removing an entry means updating this count.
  EXPECT_EQ(Region::flagFallbacks().size(), 22u);
}

TEST(RegionTest, NoFlagIsNoFailure) {
  // The lower-case "um" gets no flag even though "UM" has a fallback, so the match is
  // case-sensitive. "ZW" shows that a real country code can also lack a flag.
  for (const char* code : {"QQ", "ZW", "um", "", "../US"}) {
    EXPECT_FALSE(Region{code}.flagImage().has_value()) << code;
  }
}

TEST(RegionTest, JsonAndIdentity) {
  Region region{"BR"};
  EXPECT_EQ(region.id(), "BR");
  EXPECT_EQ(Json(region).dump(), R"({"code":"BR"})");
  EXPECT_EQ(Json::parse(R"({"code":"BR"})").get<Region>(), region);
  EXPECT_THROW(Json::parse(R"({"code":3})").get<Region>(), Error);
  EXPECT_THROW(Json::parse(R"({})").get<Region>(), Error);
  EXPECT_EQ(std::hash<Region>{}(region), std::hash<Region>{}(Region{"BR"}));
}

}  // namespace
}  // namespace tz
