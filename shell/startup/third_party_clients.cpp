/*
 * Binds each ThirdPartyClients hook to the live SDK singletons and the shared application, and
 * loads the API keys from the environment. All twelve lambdas capture nothing, so the record can
 * be copied freely. notificationCenter keeps its default center.
 */
#include "shell/startup/third_party_clients.h"

#include "app/analytics/tenjin_wrapper.h"
#include "app/tweaks/tweaks.h"
#include "services/sdk/facebook_sdk.h"
#include "services/sdk/firebase_sdk.h"
#include "uikit/application.h"

namespace tz {

ThirdPartyClients ThirdPartyClients::live() {
  ThirdPartyClients clients;
  clients.facebookFinishLaunching = [](const LaunchOptions& options) {
    FacebookAppEventsSdk::shared().applicationDidFinishLaunching(options);
  };
  clients.facebookSetAdvertiserIdCollectionEnabled = [](bool enabled) {
    FacebookAppEventsSdk::shared().setAdvertiserIdCollectionEnabled(enabled);
  };
  clients.firebaseConfigure = [] { FirebaseApp::configure(); };
  // Returns the SDK's optional configuration unchanged; an empty result makes ThirdParty::start
  // skip activation.
  clients.appMetricaConfiguration = [](const std::string& apiKey) {
    return AppMetricaSdk::makeConfiguration(apiKey);
  };
  clients.appMetricaActivate = [](const AppMetricaSdk::Configuration& configuration) {
    AppMetricaSdk::shared().activate(configuration);
  };
  clients.tenjinSharedInstance = [](const std::string& apiKey) { TenjinWrapper::setup(apiKey); };
  clients.tenjinOptIn = [] { TenjinWrapper::optIn(); };
  clients.tenjinOptOut = [] { TenjinWrapper::optOut(); };
  clients.tenjinConnect = [] { TenjinWrapper::connect(); };
  // Only touches Tweaks::shared(), so the shared instance is built at this point.
  clients.createTweaks = [] { Tweaks::shared(); };
  clients.setApplicationIconBadgeNumber = [](int number) {
    UIApplication::shared().applicationIconBadgeNumber = number;
  };
  clients.setIdleTimerDisabled = [](bool disabled) {
    UIApplication::shared().isIdleTimerDisabled = disabled;
  };
  clients.keys = SdkKeys::fromEnvironment();
  return clients;
}

}  // namespace tz
