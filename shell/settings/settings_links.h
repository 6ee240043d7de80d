#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tz {

// The outside addresses the settings screen uses: the tokens of the shared
// App Store link, the support mail address and the Instagram user. Each can
// be set in the environment; an unset, empty or malformed value keeps its
// default.
struct SettingsLinks {
  using Lookup = std::function<std::optional<std::string>(const std::string& name)>;

  static constexpr const char* kProviderTokenSetting = "TEZMO_SHARE_PROVIDER_TOKEN";
  static constexpr const char* kCampaignTokenSetting = "TEZMO_SHARE_CAMPAIGN_TOKEN";
  static constexpr const char* kSupportAddressSetting = "TEZMO_SUPPORT_ADDRESS";
  static constexpr const char* kInstagramUserSetting = "TEZMO_INSTAGRAM_USER";

  std::string providerToken = "fixme";
  std::string campaignToken = "tezmo";
  std::string supportAddress = "support@tezmo.app";
  std::string instagramUser = "tezmo.app";

  static SettingsLinks fromSettings(const Lookup& lookup);
  static SettingsLinks fromEnvironment();

  friend bool operator==(const SettingsLinks&, const SettingsLinks&) = default;
};

// A token of letters, digits, "-", "_" and "." (at most 64).
bool isValidLinkToken(const std::string& text);
// One plain mail address: local part "@" domain, no spaces, quotes, commas,
// angle brackets or control characters, not starting with "-".
bool isValidMailAddress(const std::string& text);
// An Instagram user name: 1 to 30 letters, digits, "." and "_".
bool isValidInstagramUser(const std::string& text);

}  // namespace tz
