/*
 * Tests the two fixed NotificationsClient stubs and the raw string form of AuthorizationStatus.
 * For each stub, authorize must emit a DidChangeAuthorization event to delegate subscribers before
 * calling its completion, schedule must answer at once without an error, and authorizeAsync must
 * resume a coroutine with the stub's fixed answer. A further test checks that each stub owns its
 * delegate subject, so events from one never reach another's subscribers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/notifications/notifications_client.h"
#include "detached_coroutine.h"

namespace tz {
namespace {

using testing::Detached;
using Status = NotificationsClient::AuthorizationStatus;
using Event = NotificationsClient::DelegateEvent;

// The stub completes inside the call, so the awaited answer is already stored in granted when
// awaitPermission returns.
Detached awaitPermission(const NotificationsClient& client, std::optional<bool>& granted) {
  granted = co_await client.authorizeAsync({});
}

TEST(StubNotificationsClientTest, FixedFormsAnswerTheirPermission) {
  struct Case {
    const char* what;
    NotificationsClient client;
    Status status;
    bool granted;
  };
  // Each row pairs a stub with the status it reports and the answer its permission request gives.
  std::vector<Case> cases = {
      {"granting", NotificationsClient::grantingStub(), Status::authorized, true},
      {"denying", NotificationsClient::denyingStub(), Status::denied, false},
  };
  for (auto& c : cases) {
    std::vector<std::string> order;
    // The subscription must stay alive for the whole case so the event from authorize is heard;
    // the sink fails the case on any event that is not an authorization change.
    auto subscription = c.client.delegate.sink([&](const Event& event) {
      auto* change = std::get_if<Event::DidChangeAuthorization>(&event.value);
      ASSERT_NE(change, nullptr) << c.what;
      EXPECT_EQ(change->status, c.status) << c.what;
      order.push_back("event");
    });
    EXPECT_EQ(c.client.authorizationStatus(), c.status) << c.what;
    // The order vector must end as event then completion, so the stub announces the new status
    // before answering the caller.
    c.client.authorize({UNAuthorizationOptions::alert}, [&](bool granted) {
      EXPECT_EQ(granted, c.granted) << c.what;
      order.push_back("completion");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"event", "completion"})) << c.what;

    // The outer optional tells whether the completion ran at all, the inner one whether it carried
    // an error.
    std::optional<std::optional<Error>> scheduled;
    c.client.schedule({"x", {}, std::nullopt}, [&](std::optional<Error> e) { scheduled = e; });
    ASSERT_TRUE(scheduled.has_value()) << "answered at once";
    EXPECT_FALSE(scheduled->has_value()) << c.what;
    // Only checks that cancelRequests can run on a stub; no result is expected from it.
    c.client.cancelRequests();

    std::optional<bool> awaited;
    awaitPermission(c.client, awaited);
    EXPECT_EQ(awaited, c.granted) << "a completion inside the call resumes at once";
  }
}

// Two stubs from the same factory: authorizing the second leaves the first's subscriber silent,
// authorizing the first reaches it once.
TEST(StubNotificationsClientTest, EachStubHasItsOwnSubject) {
  auto first = NotificationsClient::grantingStub();
  auto second = NotificationsClient::grantingStub();
  int events = 0;
  auto subscription = first.delegate.sink([&] { ++events; });
  second.authorize({}, {});
  EXPECT_EQ(events, 0);
  first.authorize({}, {});
  EXPECT_EQ(events, 1);
}

// Each status must survive a round trip through its raw string, and an unknown string such as
// "provisional" must map to nullopt.
TEST(StubNotificationsClientTest, StatusRawValues) {
  for (auto status : {Status::notDetermined, Status::denied, Status::authorized}) {
    EXPECT_EQ(authorizationStatusFromRawValue(rawValue(status)), status);
  }
  EXPECT_EQ(rawValue(Status::notDetermined), "notDetermined");
  EXPECT_EQ(authorizationStatusFromRawValue("provisional"), std::nullopt);
}

}  // namespace
}  // namespace tz
