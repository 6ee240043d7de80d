/*
 * Checks that Theme and ConsentStatus convert to and from their raw strings exactly, and that the
 * JSON form of each value is that same string. Parsing is case- and space-sensitive. A JSON value
 * that is not one of the raw strings makes get throw Error.
 */
#include "app/settings/theme.h"

#include <gtest/gtest.h>

#include "app/settings/consent_status.h"
#include "foundation/error.h"

namespace tz {
namespace {

TEST(ThemeTest, RawValuesRoundTripAndCompareExactly) {
  struct Case {
    const char* raw;
    std::optional<Theme> theme;
  };
  // Only the exact lowercase spellings parse. "Light", the empty string, "automatic" and "dark "
  // with a trailing space each give nullopt.
  const Case cases[] = {
      {"auto", Theme::automatic},  {"light", Theme::light}, {"dark", Theme::dark},
      {"Light", std::nullopt},     {"Dark", std::nullopt},  {"", std::nullopt},
      {"automatic", std::nullopt}, {"dark ", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(themeFromRawValue(c.raw), c.theme) << c.raw;
    // Only cases that parsed are checked back through rawValue, so that every valid raw string
    // round-trips.
    if (c.theme) {
      EXPECT_EQ(rawValue(*c.theme), c.raw);
    }
  }
}

TEST(ThemeTest, AllCasesInOrderAndIdentityIsTheRawValue) {
  EXPECT_EQ(Themes::allCases, (std::array<Theme, 3>{Theme::automatic, Theme::light, Theme::dark}));
  EXPECT_EQ(id(Theme::dark), "dark");
}

TEST(ThemeTest, JsonIsTheRawString) {
  EXPECT_EQ(Json(Theme::automatic), Json("auto"));
  EXPECT_EQ(Json("light").get<Theme>(), Theme::light);
  // A wrong-case string, a number, null and an array all fail the same way: get throws Error and
  // does not fall back to a default theme.
  for (const Json& bad : {Json("Light"), Json(1), Json(nullptr), Json::array()}) {
    EXPECT_THROW(bad.get<Theme>(), Error) << bad.dump();
  }
}

TEST(ConsentStatusTest, RawValuesAndJson) {
  EXPECT_EQ(rawValue(ConsentStatus::agreed), "agreed");
  EXPECT_EQ(rawValue(ConsentStatus::disagreed), "disagreed");
  EXPECT_EQ(consentStatusFromRawValue("agreed"), ConsentStatus::agreed);
  EXPECT_EQ(consentStatusFromRawValue("Agreed"), std::nullopt);
  EXPECT_EQ(Json(ConsentStatus::disagreed), Json("disagreed"));
  EXPECT_EQ(Json("agreed").get<ConsentStatus>(), ConsentStatus::agreed);
  EXPECT_THROW(Json("yes").get<ConsentStatus>(), Error);
}

}  // namespace
}  // namespace tz
