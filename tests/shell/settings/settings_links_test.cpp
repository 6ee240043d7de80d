/*
 * Checks SettingsLinks::fromSettings, which reads each link setting through a lookup callback, as
 * well as the SettingsRow raw-value round trip. linksFrom turns a map into that callback, which
 * answers nullopt for absent names. Unset settings give the built-in defaults and well-formed
 * values replace them, while each malformed value leaves the whole result equal to a default
 * SettingsLinks.
 */
#include "shell/settings/settings_links.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/settings/settings_row.h"

namespace tz::testing {
namespace {

// The map is captured by value, so the callback owns its data after linksFrom returns.
SettingsLinks linksFrom(std::map<std::string, std::string> values) {
  return SettingsLinks::fromSettings(
      [values](const std::string& name) -> std::optional<std::string> {
        auto found = values.find(name);
        if (found == values.end()) return std::nullopt;
        return found->second;
      });
}

TEST(SettingsLinksTest, DefaultsStandWhenNothingIsSet) {
  const SettingsLinks links = linksFrom({});
  EXPECT_EQ(links.providerToken, "fixme");
  EXPECT_EQ(links.campaignToken, "tezmo");
  EXPECT_EQ(links.supportAddress, "support@tezmo.app");
  EXPECT_EQ(links.instagramUser, "tezmo.app");
}

TEST(SettingsLinksTest, WellFormedSettingsReplaceTheDefaults) {
  const SettingsLinks links =
      linksFrom({{SettingsLinks::kProviderTokenSetting, "118230"},
                 {SettingsLinks::kCampaignTokenSetting, "spring_24"},
                 {SettingsLinks::kSupportAddressSetting, "help@example.org"},
                 {SettingsLinks::kInstagramUserSetting, "tezmo_ai"}});
  EXPECT_EQ(links.providerToken, "118230");
  EXPECT_EQ(links.campaignToken, "spring_24");
  EXPECT_EQ(links.supportAddress, "help@example.org");
  EXPECT_EQ(links.instagramUser, "tezmo_ai");
}

// Values that could change what the link, the mail program's arguments or
// the profile address mean keep the default.
TEST(SettingsLinksTest, MalformedSettingsKeepTheDefaults) {
  const struct {
    const char* setting;
    const char* value;
  } cases[] = {
      {SettingsLinks::kProviderTokenSetting, ""},
      {SettingsLinks::kProviderTokenSetting, "a&mt=9"},
      {SettingsLinks::kCampaignTokenSetting, "x y"},
      {SettingsLinks::kSupportAddressSetting, "--attach=/etc/passwd"},
      {SettingsLinks::kSupportAddressSetting, "-x@example.org"},
      {SettingsLinks::kSupportAddressSetting, "a@b@example.org"},
      {SettingsLinks::kSupportAddressSetting, "help@example.org?subject=x"},
      {SettingsLinks::kSupportAddressSetting, "help@localhost"},
      {SettingsLinks::kSupportAddressSetting, "Help <help@example.org>"},
      {SettingsLinks::kInstagramUserSetting, "../settings"},
      {SettingsLinks::kInstagramUserSetting, "user?x=1"},
      {SettingsLinks::kInstagramUserSetting, "a_name_that_is_far_too_long_for_it"},
  };
  for (const auto& c : cases) {
    // Each case sets one setting alone, so equality with a default SettingsLinks shows that the
    // value was rejected and that no other field changed.
    EXPECT_EQ(linksFrom({{c.setting, c.value}}), SettingsLinks{}) << c.setting << "=" << c.value;
  }
}

TEST(SettingsRowTest, EveryRowReadsBackFromItsRawValue) {
  const std::pair<SettingsRow, std::string_view> rows[] = {
      {SettingsRow::vibration, "vibration"}, {SettingsRow::appearance, "appearance"},
      {SettingsRow::instagram, "instagram"}, {SettingsRow::rateApp, "rateApp"},
      {SettingsRow::shareApp, "shareApp"},   {SettingsRow::privacy, "privacy"},
      {SettingsRow::eula, "eula"},           {SettingsRow::support, "support"},
  };
  // Every row maps to its raw name, and the name maps back to the same row.
  for (const auto& [row, text] : rows) {
    EXPECT_EQ(rawValue(row), text);
    EXPECT_EQ(settingsRowFromRawValue(text), row) << text;
  }
  // Empty text, a different case, a dashed form or an extra letter each give nullopt, so the match
  // is exact.
  for (std::string_view text : {"", "Vibration", "rate-app", "supports"}) {
    EXPECT_EQ(settingsRowFromRawValue(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tz::testing
