#pragma once

#include <string>

#include "services/sdk/tenjin_sdk.h"

namespace tz {

// Class methods that forward to the shared Tenjin client.
struct TenjinWrapper {
  // Sets the shared client up for the key.
  static void setup(const std::string& apiKey) { TenjinSdk::sharedInstance(apiKey); }
  static void optIn() { TenjinSdk::shared().optIn(); }
  static void optOut() { TenjinSdk::shared().optOut(); }
  static void connect() { TenjinSdk::shared().connect(); }
  static void sendEventWithName(const std::string& name) { TenjinSdk::shared().sendEvent(name); }
};

}  // namespace tz
