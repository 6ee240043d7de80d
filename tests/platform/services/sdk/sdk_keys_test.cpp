/*
 * Checks how SdkKeys picks its two API keys: the built-in defaults must have the forms the
 * services take, and a setting replaces a default only when it is present and not empty, whether
 * it comes from a lookup function or from the process environment.
 */
#include "services/sdk/sdk_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "foundation/process_info.h"
#include "foundation/uuid.h"

namespace tz {
namespace {

// AppMetrica's key must parse as a UUID; Tenjin's is 32 characters of digits and upper-case
// letters only.
TEST(SdkKeysTest, DefaultsHaveTheKeyFormsTheServicesExpect) {
  SdkKeys keys = SdkKeys::defaults();
  EXPECT_EQ(keys.appMetricaApiKey.size(), 36u);
  EXPECT_TRUE(UUID::fromString(keys.appMetricaApiKey).has_value());
  EXPECT_EQ(keys.tenjinApiKey.size(), 32u);
  EXPECT_TRUE(std::all_of(keys.tenjinApiKey.begin(), keys.tenjinApiKey.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) ||
           std::isupper(static_cast<unsigned char>(c));
  }));
}

TEST(SdkKeysTest, SettingsReplaceDefaultsOnlyWhenSetAndNotEmpty) {
  struct Case {
    std::map<std::string, std::string> settings;
    std::string appMetrica;
    std::string tenjin;
  };
  SdkKeys defaults = SdkKeys::defaults();
  // The last case shows an empty value counts as unset, so both defaults remain.
  std::vector<Case> cases = {
      {{}, defaults.appMetricaApiKey, defaults.tenjinApiKey},
      {{{SdkKeys::kAppMetricaApiKeySetting, "m"}}, "m", defaults.tenjinApiKey},
      {{{SdkKeys::kTenjinApiKeySetting, "t"}}, defaults.appMetricaApiKey, "t"},
      {{{SdkKeys::kAppMetricaApiKeySetting, ""}, {SdkKeys::kTenjinApiKeySetting, ""}},
       defaults.appMetricaApiKey,
       defaults.tenjinApiKey},
  };
  for (const auto& c : cases) {
    SdkKeys keys =
        SdkKeys::fromSettings([&](const std::string& name) -> std::optional<std::string> {
          auto found = c.settings.find(name);
          if (found == c.settings.end()) return std::nullopt;
          return found->second;
        });
    EXPECT_EQ(keys.appMetricaApiKey, c.appMetrica);
    EXPECT_EQ(keys.tenjinApiKey, c.tenjin);
  }
  // With no lookup function at all the result equals the defaults.
  EXPECT_EQ(SdkKeys::fromSettings(nullptr), defaults);
}

TEST(SdkKeysTest, ReadsTheProcessEnvironment) {
  ProcessInfo::setEnvironmentOverride(SdkKeys::kTenjinApiKeySetting, "FROMENV");
  // A nullopt override makes the variable read as unset, whatever the real environment holds, so
  // the default must win.
  ProcessInfo::setEnvironmentOverride(SdkKeys::kAppMetricaApiKeySetting, std::nullopt);
  SdkKeys keys = SdkKeys::fromEnvironment();
  // Overrides are removed right after the read, before any check, so they do not remain in place
  // for later tests.
  ProcessInfo::removeAllEnvironmentOverrides();
  EXPECT_EQ(keys.tenjinApiKey, "FROMENV");
  EXPECT_EQ(keys.appMetricaApiKey, SdkKeys::defaults().appMetricaApiKey);
}

}  // namespace
}  // namespace tz
