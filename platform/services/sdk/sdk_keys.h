#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tz {

// The API keys the outside SDKs are set up with. They come from settings
// (the process environment), with the app's own keys as defaults, and are
// never written to a log.
struct SdkKeys {
  using Lookup = std::function<std::optional<std::string>(const std::string& name)>;

  static constexpr const char* kAppMetricaApiKeySetting = "TEZMO_APPMETRICA_API_KEY";
  static constexpr const char* kTenjinApiKeySetting = "TEZMO_TENJIN_API_KEY";

  std::string appMetricaApiKey;
  std::string tenjinApiKey;

  static SdkKeys defaults();
  // Each key from its setting when set and not empty, else its default.
  static SdkKeys fromSettings(const Lookup& lookup);
  static SdkKeys fromEnvironment();

  friend bool operator==(const SdkKeys&, const SdkKeys&) = default;
};

}  // namespace tz
