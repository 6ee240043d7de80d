#pragma once

#include <string>

#include "services/sdk/sdk_client.h"

namespace tz {

// The Facebook app-events client. It counts as set up once the finished
// launch has been handed to it.
class FacebookAppEventsSdk : public SdkClient {
 public:
  using SdkClient::SdkClient;
  // Logs to "facebook-app-events.jsonl" in the app's data folder.
  static FacebookAppEventsSdk& shared();

  void applicationDidFinishLaunching(const Parameters& launchOptions);
  void setAdvertiserIdCollectionEnabled(bool enabled);
  bool isAdvertiserIdCollectionEnabled() const { return advertiserIdCollection_.load(); }
  void logEvent(const std::string& name, const Parameters& parameters);

 private:
  std::atomic<bool> advertiserIdCollection_{false};
};

}  // namespace tz
