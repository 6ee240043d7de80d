#pragma once

#include <string>

#include "foundation/error.h"
#include "services/sdk/sdk_client.h"

namespace tz {

// The Firebase analytics client: events with string parameters.
class FirebaseAnalyticsSdk : public SdkClient {
 public:
  using SdkClient::SdkClient;
  // Logs to "firebase-analytics.jsonl" in the app's data folder.
  static FirebaseAnalyticsSdk& shared();

  void configure();
  void logEvent(const std::string& name, const Parameters& parameters);
};

// The crash-reporting client: recorded (non-fatal) errors.
class CrashReportingSdk : public SdkClient {
 public:
  using SdkClient::SdkClient;
  // Logs to "crash-reporting.jsonl" in the app's data folder.
  static CrashReportingSdk& shared();

  void configure();
  // One line per error: its domain as the name, its user info as the
  // parameters and its code under "code".
  void recordError(const Error& error);
};

// Sets up the default Firebase app: the shared analytics and crash-reporting
// clients. Calling it again only records the call again.
struct FirebaseApp {
  static void configure();
};

}  // namespace tz
