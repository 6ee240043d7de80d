#pragma once

#include "app/analytics/analytics_drain.h"
#include "services/sdk/appmetrica_sdk.h"
#include "services/sdk/facebook_sdk.h"
#include "services/sdk/firebase_sdk.h"

namespace tz {

// Firebase: plain events with every space in the name, the parameter names
// and the values replaced by "_"; errors go to crash reporting only.
class FirebaseAnalyticsDrain : public AnalyticsDrain {
 public:
  FirebaseAnalyticsDrain();
  FirebaseAnalyticsDrain(FirebaseAnalyticsSdk& analytics, CrashReportingSdk& crashReporting);
  void send(const AnalyticsEvent& event) override;

  // "Message Sent" -> "Message_Sent"; nothing else changes.
  static std::string firebaseName(const std::string& text);

 private:
  FirebaseAnalyticsSdk& analytics_;
  CrashReportingSdk& crashReporting_;
};

// Facebook app events: plain events exactly as logged; errors are not sent.
class FacebookAnalyticsDrain : public AnalyticsDrain {
 public:
  FacebookAnalyticsDrain();
  explicit FacebookAnalyticsDrain(FacebookAppEventsSdk& appEvents);
  void send(const AnalyticsEvent& event) override;

 private:
  FacebookAppEventsSdk& appEvents_;
};

// Tenjin attribution receives no events from the app.
class TenjinAnalyticsDrain : public AnalyticsDrain {
 public:
  void send(const AnalyticsEvent&) override {}
};

// AppMetrica: plain events exactly as logged; a failure to report one prints
// one line on the standard output and is not retried.
class AppMetricaAnalyticsDrain : public AnalyticsDrain {
 public:
  AppMetricaAnalyticsDrain();
  explicit AppMetricaAnalyticsDrain(AppMetricaSdk& client);
  void send(const AnalyticsEvent& event) override;

  static std::string failureLine(const Error& error);

 private:
  AppMetricaSdk& client_;
};

}  // namespace tz
