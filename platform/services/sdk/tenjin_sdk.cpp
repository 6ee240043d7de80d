/*
 * Keeps one shared attribution client that logs each call. A non-empty key marks it set up, and
 * the opt-in state is an atomic flag that connect and sendEvent never consult.
 */
#include "services/sdk/tenjin_sdk.h"

namespace tz {

TenjinSdk& TenjinSdk::shared() {
  static TenjinSdk instance(AnalyticsSdkLog::inDataFolder("tenjin.jsonl"));
  return instance;
}

TenjinSdk& TenjinSdk::sharedInstance(const std::string& apiKey) {
  TenjinSdk& instance = shared();
  instance.configure(apiKey);
  return instance;
}

void TenjinSdk::configure(const std::string& apiKey) {
  // An empty key still records the call, just as not set up.
  if (!apiKey.empty()) markConfigured();
  record("sharedInstance");
}

void TenjinSdk::optIn() {
  optedIn_.store(true);
  record("optIn");
}

void TenjinSdk::optOut() {
  optedIn_.store(false);
  record("optOut");
}

void TenjinSdk::connect() { record("connect"); }

void TenjinSdk::sendEvent(const std::string& name) { record("sendEvent", name); }

}  // namespace tz
