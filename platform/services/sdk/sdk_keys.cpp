/*
 * Builds the API keys from a lookup of named settings and falls back to built-in defaults key by
 * key. fromEnvironment is the same lookup run over the process environment.
 */
#include "services/sdk/sdk_keys.h"

#include "foundation/process_info.h"

namespace tz {

SdkKeys SdkKeys::defaults() {
  return SdkKeys{
      .appMetricaApiKey = "3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60",
      .tenjinApiKey = "K7QX2M9PL4RT8WZ3N6YB5HCJ1DFVG0SA",
  };
}

SdkKeys SdkKeys::fromSettings(const Lookup& lookup) {
  SdkKeys keys = defaults();
  auto take = [&](const char* setting, std::string& key) {
    // A null lookup leaves every key at its default. A setting that is absent or empty does the
    // same for its own key only.
    if (!lookup) return;
    if (auto value = lookup(setting); value && !value->empty()) key = *value;
  };
  take(kAppMetricaApiKeySetting, keys.appMetricaApiKey);
  take(kTenjinApiKeySetting, keys.tenjinApiKey);
  return keys;
}

SdkKeys SdkKeys::fromEnvironment() {
  return fromSettings([](const std::string& name) { return ProcessInfo::environment(name); });
}

}  // namespace tz
