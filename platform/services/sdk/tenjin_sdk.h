#pragma once

#include <string>

#include "services/sdk/sdk_client.h"

namespace tz {

// The Tenjin attribution client: set up with an API key, opted in or out by
// the user's consent, then connected.
class TenjinSdk : public SdkClient {
 public:
  using SdkClient::SdkClient;
  // Logs to "tenjin.jsonl" in the app's data folder.
  static TenjinSdk& shared();
  // The shared client, set up with `apiKey` (an empty key leaves it not set up).
  static TenjinSdk& sharedInstance(const std::string& apiKey);

  void configure(const std::string& apiKey);
  void optIn();
  void optOut();
  bool isOptedIn() const { return optedIn_.load(); }
  void connect();
  void sendEvent(const std::string& name);

 private:
  std::atomic<bool> optedIn_{false};
};

}  // namespace tz
