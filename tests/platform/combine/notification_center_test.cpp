/*
 * Tests NotificationCenter delivery filtered by name and an optional sender, typed lookup of
 * notification info, and the removal of observers on cancel or when their center is destroyed.
 */
#include "combine/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tz {
namespace {

TEST(NotificationCenterTest, DeliversByNameAndSender) {
  NotificationCenter center;
  int sender = 0, otherSender = 0;
  std::vector<std::string> log;
  auto any = center.publisher("shake").sink([&](const Notification& n) {
    log.push_back("any " + n.info<std::string>("k").value_or(""));
  });
  auto fromSender = center.addObserver(
      "shake", [&](const Notification&) { log.push_back("from sender"); }, &sender);
  // Observers may take the notification or no argument at all.
  auto other = center.addObserver("other", [&] { log.push_back("other"); });

  center.post("shake", {{"k", std::string("v")}}, &sender);
  center.post("shake", {}, &otherSender);
  center.post("unrelated");
  // Only &sender passes the sender filter, so the second post reaches the unfiltered sink alone
  // with empty info, and "unrelated" reaches nobody.
  EXPECT_EQ(log, (std::vector<std::string>{"any v", "from sender", "any "}));
}

TEST(NotificationCenterTest, InfoOfTheWrongTypeIsAbsent) {
  Notification notification{"n", nullptr, {{"count", 3}}};
  EXPECT_EQ(notification.info<int>("count"), 3);
  EXPECT_EQ(notification.info<std::string>("count"), std::nullopt);
  EXPECT_EQ(notification.info<int>("missing"), std::nullopt);
}

TEST(NotificationCenterTest, ObserverGoneAfterCancelAndCenterDestroyed) {
  int count = 0;
  AnyCancellable subscription;
  {
    NotificationCenter center;
    subscription = center.addObserver("n", [&] { ++count; });
    center.post("n");
    subscription.cancel();
    center.post("n");
    subscription = center.addObserver("n", [&] { ++count; });
  }
  subscription.cancel();  // the centre is gone
  // Only the post before the first cancel counted; the second observer never saw a post.
  EXPECT_EQ(count, 1);
  auto defaultSubscription = NotificationCenter::defaultCenter().addObserver("d", [&] { ++count; });
  NotificationCenter::defaultCenter().post("d");
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace tz
