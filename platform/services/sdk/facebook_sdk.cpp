/*
 * Keeps one shared app-events client that appends a log line for each call. The launch call marks
 * the client set up before recording, so that line and all later ones are logged as configured.
 */
#include "services/sdk/facebook_sdk.h"

namespace tz {

FacebookAppEventsSdk& FacebookAppEventsSdk::shared() {
  static FacebookAppEventsSdk instance(AnalyticsSdkLog::inDataFolder("facebook-app-events.jsonl"));
  return instance;
}

void FacebookAppEventsSdk::applicationDidFinishLaunching(const Parameters& launchOptions) {
  markConfigured();
  record("applicationDidFinishLaunching", {}, launchOptions);
}

void FacebookAppEventsSdk::setAdvertiserIdCollectionEnabled(bool enabled) {
  advertiserIdCollection_.store(enabled);
  // The flag is logged as the text "true" or "false".
  record("setAdvertiserIdCollectionEnabled", {}, {{"enabled", enabled ? "true" : "false"}});
}

void FacebookAppEventsSdk::logEvent(const std::string& name, const Parameters& parameters) {
  record("logEvent", name, parameters);
}

}  // namespace tz
