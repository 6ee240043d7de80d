/*
 * Adapts analytics events to each outside SDK. Each drain holds its SDK by reference, and the
 * default constructors bind the shared SDK instances. send checks the event's kind with asError or
 * asPlain and forwards only what that service takes.
 */
#include "app/analytics/service_drains.h"

#include <cstdio>

namespace tz {

FirebaseAnalyticsDrain::FirebaseAnalyticsDrain()
    : FirebaseAnalyticsDrain(FirebaseAnalyticsSdk::shared(), CrashReportingSdk::shared()) {}

FirebaseAnalyticsDrain::FirebaseAnalyticsDrain(FirebaseAnalyticsSdk& analytics,
                                               CrashReportingSdk& crashReporting)
    : analytics_(analytics), crashReporting_(crashReporting) {}

// Replaces byte by byte, so the length stays the same and tabs or other whitespace pass unchanged.
std::string FirebaseAnalyticsDrain::firebaseName(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c == ' ') c = '_';
  }
  return result;
}

void FirebaseAnalyticsDrain::send(const AnalyticsEvent& event) {
  if (const auto* report = event.asError()) {
    crashReporting_.recordError(report->error);
    return;
  }
  // An event is either an error report or plain, so once the error case has returned, asPlain is
  // non-null.
  const auto& plain = *event.asPlain();
  AnalyticsEvent::Parameters parameters;
  // Names and values are both rewritten, so "a b" and "a_b" land on one key. The later in map
  // order wins, here "a_b", since a space sorts before "_".
  for (const auto& [name, value] : plain.params) {
    parameters[firebaseName(name)] = firebaseName(value);
  }
  analytics_.logEvent(firebaseName(plain.name), parameters);
}

FacebookAnalyticsDrain::FacebookAnalyticsDrain()
    : FacebookAnalyticsDrain(FacebookAppEventsSdk::shared()) {}

FacebookAnalyticsDrain::FacebookAnalyticsDrain(FacebookAppEventsSdk& appEvents)
    : appEvents_(appEvents) {}

void FacebookAnalyticsDrain::send(const AnalyticsEvent& event) {
  if (const auto* plain = event.asPlain()) appEvents_.logEvent(plain->name, plain->params);
}

AppMetricaAnalyticsDrain::AppMetricaAnalyticsDrain()
    : AppMetricaAnalyticsDrain(AppMetricaSdk::shared()) {}

AppMetricaAnalyticsDrain::AppMetricaAnalyticsDrain(AppMetricaSdk& client) : client_(client) {}

std::string AppMetricaAnalyticsDrain::failureLine(const Error& error) {
  return "Yandex did fail to report event: " + error.localizedDescription();
}

void AppMetricaAnalyticsDrain::send(const AnalyticsEvent& event) {
  const auto* plain = event.asPlain();
  if (plain == nullptr) return;
  // The callback captures nothing, because failureLine is static. The flush puts each line out at
  // once.
  client_.reportEvent(plain->name, plain->params, [](const Error& error) {
    std::string line = failureLine(error) + "\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  });
}

}  // namespace tz
