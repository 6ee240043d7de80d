/*
 * Checks what each service drain hands to its client: the Firebase drain replaces spaces with
 * underscores in names and parameters, while the Facebook and AppMetrica drains pass text
 * unchanged. An error becomes a single crash record with no event anywhere, and an inactive
 * AppMetrica client makes its drain print one failure line. It also checks that
 * `Analytics::shared()` holds the five drains in a fixed order, starts disabled, and writes to
 * per-service logs under the data root, and that `TenjinWrapper`'s static calls reach the shared
 * Tenjin client. The fixture points every client at a JSONL log in a temporary folder, and
 * `events` reads those logs back.
 */
#include "app/analytics/service_drains.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "app/analytics/analytics.h"
#include "app/analytics/tenjin_wrapper.h"
#include "foundation/data_root.h"
#include "recording_drain.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;
using Parameters = AnalyticsEvent::Parameters;

// The service clients, each logging into a temporary folder.
class DrainsTest : public ::testing::Test {
 protected:
  // Every test starts with an activated client, so `reportEvent` succeeds unless a test builds its
  // own inactive one.
  void SetUp() override {
    metrica.activate(*AppMetricaSdk::makeConfiguration("3f6b2c1e-8d4a-4f7b-9c2e-5a1d7e9b4c60"));
  }
  void sendToAll(const AnalyticsEvent& event) {
    // The same five drains, in the same order, as the shared instance; `send` gives the event to
    // each of them.
    CompositeAnalytics composite({
        std::make_shared<FirebaseAnalyticsDrain>(firebase, crashes),
        std::make_shared<FacebookAnalyticsDrain>(facebook),
        std::make_shared<TenjinAnalyticsDrain>(),
        std::make_shared<AppMetricaAnalyticsDrain>(metrica),
        std::make_shared<TraceAnalytics>(),
    });
    composite.send(event);
  }
  // The events a service received: name and parameters of each logged event.
  static std::vector<std::pair<std::string, Parameters>> events(const SdkClient& client,
                                                                const std::string& operation) {
    std::vector<std::pair<std::string, Parameters>> result;
    // Each log entry is a JSON object. Entries with another operation, such as the activation in
    // the AppMetrica log, are skipped.
    for (const auto& entry : client.log().entries()) {
      if (entry["operation"] == operation) {
        result.emplace_back(entry["name"], entry["parameters"].get<Parameters>());
      }
    }
    return result;
  }

  // Declared before the clients, so the folder exists before their logs are opened in it and is
  // removed only after they are destroyed.
  TemporaryFolder folder;
  FirebaseAnalyticsSdk firebase{AnalyticsSdkLog(folder.path() / "firebase.jsonl")};
  CrashReportingSdk crashes{AnalyticsSdkLog(folder.path() / "crashes.jsonl")};
  FacebookAppEventsSdk facebook{AnalyticsSdkLog(folder.path() / "facebook.jsonl")};
  AppMetricaSdk metrica{AnalyticsSdkLog(folder.path() / "appmetrica.jsonl")};
};

TEST_F(DrainsTest, WhatEachServiceReceives) {
  // `firebase` holds the underscored form; `others` is what both the Facebook and AppMetrica
  // clients must receive.
  struct Case {
    AnalyticsEvent event;
    std::pair<std::string, Parameters> firebase;
    std::pair<std::string, Parameters> others;
  };
  // The unique flag on the first case changes nothing here: drains are called directly, not
  // through `Analytics`, so each case gives exactly one event per client.
  std::vector<Case> cases = {
      {AnalyticsEvent::plain("Notifications Permision", {{"Action", "Not Allowed"}}, true),
       {"Notifications_Permision", {{"Action", "Not_Allowed"}}},
       {"Notifications Permision", {{"Action", "Not Allowed"}}}},
      {AnalyticsEvent::plain("Deeplink", {{"Value", "request-1"}}),
       {"Deeplink", {{"Value", "request-1"}}},
       {"Deeplink", {{"Value", "request-1"}}}},
      {AnalyticsEvent::plain("Scan Image Cropped"),
       {"Scan_Image_Cropped", {}},
       {"Scan Image Cropped", {}}},
      // Only spaces change: case, other characters and leading or doubled
      // spaces are passed as they are.
      {AnalyticsEvent::plain(" Odd  Name-é", {{"Param Name", " a  b "}}),
       {"_Odd__Name-é", {{"Param_Name", "_a__b_"}}},
       {" Odd  Name-é", {{"Param Name", " a  b "}}}},
  };
  for (const auto& c : cases) {
    // Each case gets a new Firebase client, and the other logs are deleted first, so every
    // comparison sees only this case's single entry.
    FirebaseAnalyticsSdk firebase(AnalyticsSdkLog(folder.path() / "f-case.jsonl"));
    std::filesystem::remove(folder.path() / "f-case.jsonl");
    std::filesystem::remove(folder.path() / "facebook.jsonl");
    std::filesystem::remove(folder.path() / "appmetrica.jsonl");
    FirebaseAnalyticsDrain(firebase, crashes).send(c.event);
    FacebookAnalyticsDrain(facebook).send(c.event);
    AppMetricaAnalyticsDrain(metrica).send(c.event);
    const auto& name = c.event.asPlain()->name;
    EXPECT_EQ(events(firebase, "logEvent"), (std::vector{c.firebase})) << name;
    EXPECT_EQ(events(facebook, "logEvent"), (std::vector{c.others})) << name;
    EXPECT_EQ(events(metrica, "reportEvent"), (std::vector{c.others})) << name;
  }
  // The crash log is never cleared, so it stays empty across all four plain cases.
  EXPECT_TRUE(crashes.log().entries().empty());
}

TEST_F(DrainsTest, AnErrorBecomesOneCrashRecordAndNoEvent) {
  // An error with domain "[Assertion]: Bad State", code 1 and a user-info entry, sent to all five
  // drains.
  sendToAll(AnalyticsEvent::error(Error("[Assertion]: Bad State", 1, {{"message", "m"}})));
  auto records = crashes.log().entries();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["operation"], "recordError");
  EXPECT_EQ(records[0]["name"], "[Assertion]: Bad State");
  EXPECT_EQ(records[0]["code"], 1);
  EXPECT_TRUE(firebase.log().entries().empty());
  EXPECT_TRUE(facebook.log().entries().empty());
  // Filtered by operation because the AppMetrica log still holds the activation entry from
  // `SetUp`.
  EXPECT_TRUE(events(metrica, "reportEvent").empty());
}

TEST_F(DrainsTest, AppMetricaFailurePrintsOneLine) {
  AppMetricaSdk inactive(AnalyticsSdkLog(folder.path() / "inactive.jsonl"));
  ::testing::internal::CaptureStdout();
  // Only the inactive client fails, so the captured output must be exactly one line; the activated
  // one prints nothing.
  AppMetricaAnalyticsDrain(inactive).send(AnalyticsEvent::plain("Message Sent"));
  AppMetricaAnalyticsDrain(metrica).send(AnalyticsEvent::plain("Message Sent"));
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "Yandex did fail to report event: The library is not activated.\n");
}

TEST(SharedAnalyticsTest, HoldsTheServiceDrainsInOrderAndStartsDisabled) {
  TemporaryFolder folder;
  // The data root decides where the shared clients write their logs. The standard defaults are
  // reset here and again at the end, so the test neither picks up nor leaves behind a standard
  // instance.
  setDataRootOverride(folder.path());
  UserDefaults::setStandard(nullptr);
  auto shared = Analytics::shared();
  // Repeated calls give the same pointer.
  EXPECT_EQ(shared, Analytics::shared());
  EXPECT_FALSE(shared->isEnabled());
  // `drain()` is the composite, and `drains()` lists its members in order.
  const auto& drains = shared->drain()->drains();
  ASSERT_EQ(drains.size(), 5u);
  EXPECT_EQ(typeid(*drains[0]), typeid(FirebaseAnalyticsDrain));
  EXPECT_EQ(typeid(*drains[1]), typeid(FacebookAnalyticsDrain));
  EXPECT_EQ(typeid(*drains[2]), typeid(TenjinAnalyticsDrain));
  EXPECT_EQ(typeid(*drains[3]), typeid(AppMetricaAnalyticsDrain));
  EXPECT_EQ(typeid(*drains[4]), typeid(TraceAnalytics));
  // Unique-event flags go to the standard defaults.
  EXPECT_EQ(shared->dispatcher().storage(), UserDefaults::standard());

  // One event through the shared instance reaches every service's log.
  shared->setEnabled(true);
  shared->log(AnalyticsEvent::plain("Message Sent", {{"Source", "chat"}}));
  // Disabled again so that the shared instance is left as it was found.
  shared->setEnabled(false);
  auto logs = folder.path() / "sdk-logs";
  // The same event shows the underscored name in the Firebase log and the unchanged name in the
  // others.
  EXPECT_EQ(AnalyticsSdkLog(logs / "firebase-analytics.jsonl").entries().at(0)["name"],
            "Message_Sent");
  EXPECT_EQ(AnalyticsSdkLog(logs / "facebook-app-events.jsonl").entries().at(0)["name"],
            "Message Sent");
  EXPECT_EQ(AnalyticsSdkLog(logs / "appmetrica.jsonl").entries().at(0)["name"], "Message Sent");
  // The Tenjin drain leaves no Tenjin log file behind after this event.
  EXPECT_FALSE(std::filesystem::exists(logs / "tenjin.jsonl"));
  UserDefaults::setStandard(nullptr);
  setDataRootOverride(std::nullopt);
}

TEST(TenjinWrapperTest, ForwardsToTheSharedClient) {
  TemporaryFolder folder;
  setDataRootOverride(folder.path());
  TenjinWrapper::setup("K7QX2M9PL4RT8WZ3N6YB5HCJ1DFVG0SA");
  TenjinWrapper::optIn();
  TenjinWrapper::connect();
  TenjinWrapper::sendEventWithName("Purchase");
  TenjinWrapper::optOut();
  // The override is cleared before the log is read, so the path is built from the folder directly.
  setDataRootOverride(std::nullopt);
  std::vector<std::string> operations;
  for (const auto& entry : AnalyticsSdkLog(folder.path() / "sdk-logs" / "tenjin.jsonl").entries()) {
    operations.push_back(entry["operation"]);
  }
  // `setup` shows up in the log as the `sharedInstance` operation, and the other calls follow in
  // the order they were made.
  EXPECT_EQ(operations, (std::vector<std::string>{"sharedInstance", "optIn", "connect", "sendEvent",
                                                  "optOut"}));
  // After `optOut`, the shared client reports that it is not opted in.
  EXPECT_FALSE(TenjinSdk::shared().isOptedIn());
}

}  // namespace
}  // namespace tz
