/*
 * Keeps one shared analytics client and one shared crash-reporting client, each with its own log.
 * Each configure marks its client set up before recording, so its own line is logged as
 * configured. FirebaseApp::configure sets up analytics first, then crash reporting.
 */
#include "services/sdk/firebase_sdk.h"

namespace tz {

FirebaseAnalyticsSdk& FirebaseAnalyticsSdk::shared() {
  static FirebaseAnalyticsSdk instance(AnalyticsSdkLog::inDataFolder("firebase-analytics.jsonl"));
  return instance;
}

void FirebaseAnalyticsSdk::configure() {
  markConfigured();
  record("configure");
}

void FirebaseAnalyticsSdk::logEvent(const std::string& name, const Parameters& parameters) {
  record("logEvent", name, parameters);
}

CrashReportingSdk& CrashReportingSdk::shared() {
  static CrashReportingSdk instance(AnalyticsSdkLog::inDataFolder("crash-reporting.jsonl"));
  return instance;
}

void CrashReportingSdk::configure() {
  markConfigured();
  record("configure");
}

void CrashReportingSdk::recordError(const Error& error) {
  record("recordError", error.domain(), error.userInfo(), {{"code", error.code()}});
}

void FirebaseApp::configure() {
  FirebaseAnalyticsSdk::shared().configure();
  CrashReportingSdk::shared().configure();
}

}  // namespace tz
