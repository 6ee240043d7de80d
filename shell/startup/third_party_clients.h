#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "combine/notification_center.h"
#include "services/sdk/appmetrica_sdk.h"
#include "services/sdk/sdk_keys.h"

namespace tz {

// The outside clients that start-up drives, as a record of calls, with the
// application switches tied to its becoming active. The app uses live();
// tests pass recording fakes.
struct ThirdPartyClients {
  using LaunchOptions = std::map<std::string, std::string>;

  // Facebook SDK: the finished launch, and advertiser-identifier collection.
  std::function<void(const LaunchOptions&)> facebookFinishLaunching;
  std::function<void(bool)> facebookSetAdvertiserIdCollectionEnabled;
  // Firebase: sets up the default app.
  std::function<void()> firebaseConfigure;
  // AppMetrica: a configuration for the API key, or none; activation with one.
  std::function<std::optional<AppMetricaSdk::Configuration>(const std::string& apiKey)>
      appMetricaConfiguration;
  std::function<void(const AppMetricaSdk::Configuration&)> appMetricaActivate;
  // Tenjin attribution.
  std::function<void(const std::string& apiKey)> tenjinSharedInstance;
  std::function<void()> tenjinOptIn;
  std::function<void()> tenjinOptOut;
  std::function<void()> tenjinConnect;
  // Creates the debug tweak library.
  std::function<void()> createTweaks;
  // The application's icon badge and idle timer.
  std::function<void(int)> setApplicationIconBadgeNumber;
  std::function<void(bool)> setIdleTimerDisabled;

  // The API keys; from settings, with the app's own keys as defaults.
  SdkKeys keys;
  // Where the application announces that it became active; never null.
  const NotificationCenter* notificationCenter = &NotificationCenter::defaultCenter();

  // The SDK stand-ins, the shared tweaks, the shared application and the
  // keys from the environment.
  static ThirdPartyClients live();
};

}  // namespace tz
