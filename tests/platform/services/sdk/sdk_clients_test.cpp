/*
 * Checks that the SDK clients record calls as JSON lines in their own log files, each holding the
 * operation, a name, string parameters and whether the client was configured at that moment. Calls
 * made before configuration are still recorded, with configured false, and the configuring call is
 * recorded as well. lines and expectLines read a log back into Line values and compare them in
 * order. The last test sends the shared clients' logs to a temporary data root and checks that
 * neither API key appears in any of them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/data_root.h"
#include "services/sdk/appmetrica_sdk.h"
#include "services/sdk/facebook_sdk.h"
#include "services/sdk/firebase_sdk.h"
#include "services/sdk/sdk_keys.h"
#include "services/sdk/tenjin_sdk.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::readText;
using testing::TemporaryFolder;

// One log entry as the tests compare it; a client's configured flag is read at the time of each
// call, not at the end.
struct Line {
  std::string operation;
  std::string name;
  AnalyticsSdkLog::Parameters parameters;
  bool configured;
};

// Each JSON entry converts field by field: operation, name and configured implicitly, parameters
// through get into the Parameters type.
std::vector<Line> lines(const AnalyticsSdkLog& log) {
  std::vector<Line> result;
  for (const auto& entry : log.entries()) {
    result.push_back({entry["operation"], entry["name"],
                      entry["parameters"].get<AnalyticsSdkLog::Parameters>(), entry["configured"]});
  }
  return result;
}

void expectLines(const AnalyticsSdkLog& log, const std::vector<Line>& expected) {
  auto actual = lines(log);
  // ASSERT rather than EXPECT, so a count mismatch stops here before the loop indexes past the
  // shorter list; the log path is printed to find the file.
  ASSERT_EQ(actual.size(), expected.size()) << log.path();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].operation, expected[i].operation) << "line " << i;
    EXPECT_EQ(actual[i].name, expected[i].name) << "line " << i;
    EXPECT_EQ(actual[i].parameters, expected[i].parameters) << "line " << i;
    EXPECT_EQ(actual[i].configured, expected[i].configured) << "line " << i;
  }
}

// The early event is kept with configured false, and configure itself appears as an entry with an
// empty name.
TEST(SdkClientsTest, FirebaseRecordsCallsBeforeAndAfterConfiguration) {
  TemporaryFolder folder;
  FirebaseAnalyticsSdk analytics(AnalyticsSdkLog(folder.path() / "a.jsonl"));
  EXPECT_FALSE(analytics.isConfigured());
  analytics.logEvent("Early", {});
  analytics.configure();
  analytics.logEvent("Message_Sent", {{"Source", "chat"}});
  EXPECT_TRUE(analytics.isConfigured());
  expectLines(analytics.log(), {{"logEvent", "Early", {}, false},
                                {"configure", "", {}, true},
                                {"logEvent", "Message_Sent", {{"Source", "chat"}}, true}});
}

// Crash entries carry a code beside the name; the error's domain becomes the name and its user
// info the parameters.
TEST(SdkClientsTest, CrashReportingRecordsDomainCodeAndUserInfo) {
  TemporaryFolder folder;
  CrashReportingSdk crashes(AnalyticsSdkLog(folder.path() / "c.jsonl"));
  Error error("[Assertion]: Failed To Write", 1, {{"message", "m"}, {"line", "12"}});
  crashes.recordError(error);
  crashes.configure();
  crashes.recordError(Error("Other", -7));
  auto entries = crashes.log().entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]["name"], "[Assertion]: Failed To Write");
  EXPECT_EQ(entries[0]["code"], 1);
  EXPECT_EQ(entries[0]["parameters"], (nlohmann::json{{"message", "m"}, {"line", "12"}}));
  EXPECT_EQ(entries[0]["configured"], false);
  // A negative code is stored as it is.
  EXPECT_EQ(entries[2]["code"], -7);
  EXPECT_EQ(entries[2]["configured"], true);
}

// For this client applicationDidFinishLaunching is what sets it up, and the boolean setting is
// logged as the string "true".
TEST(SdkClientsTest, FacebookIsSetUpByTheFinishedLaunch) {
  TemporaryFolder folder;
  FacebookAppEventsSdk facebook(AnalyticsSdkLog(folder.path() / "f.jsonl"));
  facebook.setAdvertiserIdCollectionEnabled(true);
  facebook.logEvent("Message Sent", {{"Source", "chat"}});
  facebook.applicationDidFinishLaunching({});
  facebook.logEvent("Message Sent", {});
  EXPECT_TRUE(facebook.isAdvertiserIdCollectionEnabled());
  expectLines(facebook.log(),
              {{"setAdvertiserIdCollectionEnabled", "", {{"enabled", "true"}}, false},
               {"logEvent", "Message Sent", {{"Source", "chat"}}, false},
               {"applicationDidFinishLaunching", "", {}, true},
               {"logEvent", "Message Sent", {}, true}});
}

TEST(SdkClientsTest, TenjinFollowsKeyAndConsent) {
  TemporaryFolder folder;
  TenjinSdk tenjin(AnalyticsSdkLog(folder.path() / "t.jsonl"));
  tenjin.optIn();
  // An empty key is still logged as sharedInstance, but with configured false.
  tenjin.configure("");
  EXPECT_FALSE(tenjin.isConfigured()) << "an empty key sets nothing up";
  tenjin.configure("K7QX2M9PL4RT8WZ3N6YB5HCJ1DFVG0SA");
  tenjin.connect();
  tenjin.optOut();
  // Opting out does not stop sendEvent from being logged.
  tenjin.sendEvent("Purchase");
  EXPECT_FALSE(tenjin.isOptedIn());
  expectLines(tenjin.log(), {{"optIn", "", {}, false},
                             {"sharedInstance", "", {}, false},
                             {"sharedInstance", "", {}, true},
                             {"connect", "", {}, true},
                             {"optOut", "", {}, true},
                             {"sendEvent", "Purchase", {}, true}});
}

// Only the dashed 36-character form is accepted, in either case; no dashes, braces, an empty
// string or arbitrary text are refused.
TEST(SdkClientsTest, AppMetricaNeedsAKeyInUuidForm) {
  struct Case {
    std::string key;
    bool accepted;
  };
  std::vector<Case> cases = {
      {"3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60", true},
      {"3F6B2C1E-8D4A-4F7B-9C2E-5A1D7E9B4C60", true},
      {"", false},
      {"not-a-key", false},
      {"3f6b2c1e8d4a4f7b9c2e5a1d7e9b4c60", false},
      {"{3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60}", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AppMetricaSdk::makeConfiguration(c.key).has_value(), c.accepted) << c.key;
  }
}

// Before activate, reportEvent logs the event and reports a failure through the callback, if one
// is given.
TEST(SdkClientsTest, AppMetricaReportsFailuresThroughTheCallback) {
  TemporaryFolder folder;
  AppMetricaSdk metrica(AnalyticsSdkLog(folder.path() / "m.jsonl"));
  std::vector<Error> failures;
  auto onFailure = [&](const Error& error) { failures.push_back(error); };

  metrica.reportEvent("Early", {}, onFailure);
  ASSERT_EQ(failures.size(), 1u) << "not activated yet";
  EXPECT_EQ(failures[0].domain(), AppMetricaSdk::kErrorDomain);
  // Without a callback the failure is dropped, yet the event is still logged, as the second Early
  // entry shows.
  metrica.reportEvent("Early", {});  // no callback: still no crash

  metrica.activate(*AppMetricaSdk::makeConfiguration("3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60"));
  metrica.reportEvent("Message Sent", {{"Source", "chat"}}, onFailure);
  EXPECT_EQ(failures.size(), 1u) << "an activated client reports without failure";
  expectLines(metrica.log(), {{"reportEvent", "Early", {}, false},
                              {"reportEvent", "Early", {}, false},
                              {"activate", "", {}, true},
                              {"reportEvent", "Message Sent", {{"Source", "chat"}}, true}});

  // A plain file where the log's parent directory must go makes the log unwritable.
  std::ofstream(folder.path() / "blocked") << "file";
  AppMetricaSdk unwritable(AnalyticsSdkLog(folder.path() / "blocked" / "m.jsonl"));
  unwritable.activate(*AppMetricaSdk::makeConfiguration("3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60"));
  // An activated client still reports a failed write through the callback.
  unwritable.reportEvent("Lost", {}, onFailure);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[1].localizedDescription(), "The event could not be stored.");
}

TEST(SdkClientsTest, SharedClientsLogToTheirOwnFilesAndNeverLogKeys) {
  TemporaryFolder folder;
  // The override sends every shared client's log into the temporary folder's sdk-logs directory;
  // it is cleared again once the calls are done.
  setDataRootOverride(folder.path());
  SdkKeys keys = SdkKeys::defaults();
  FirebaseApp::configure();
  FirebaseAnalyticsSdk::shared().logEvent("A", {});
  CrashReportingSdk::shared().recordError(Error("D", 1));
  FacebookAppEventsSdk::shared().logEvent("B", {});
  AppMetricaSdk::shared().activate(*AppMetricaSdk::makeConfiguration(keys.appMetricaApiKey));
  TenjinSdk::sharedInstance(keys.tenjinApiKey).connect();
  setDataRootOverride(std::nullopt);

  auto logs = folder.path() / "sdk-logs";
  for (const char* file : {"firebase-analytics.jsonl", "crash-reporting.jsonl",
                           "facebook-app-events.jsonl", "appmetrica.jsonl", "tenjin.jsonl"}) {
    std::string text = readText(logs / file);
    EXPECT_FALSE(text.empty()) << file;
    EXPECT_EQ(text.find(keys.appMetricaApiKey), std::string::npos) << file;
    EXPECT_EQ(text.find(keys.tenjinApiKey), std::string::npos) << file;
  }
  // sharedInstance with a key and connect make two entries.
  EXPECT_EQ(AnalyticsSdkLog(logs / "tenjin.jsonl").entries().size(), 2u);
  // shared returns the client that sharedInstance configured with the key.
  EXPECT_TRUE(TenjinSdk::shared().isConfigured());
  // The crash client was only asked to record an error, so FirebaseApp::configure is what the test
  // expects to have configured it.
  EXPECT_TRUE(CrashReportingSdk::shared().isConfigured());
}

}  // namespace
}  // namespace tz
