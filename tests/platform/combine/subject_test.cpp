/*
 * Tests PassthroughSubject, which delivers only to subscribers present at send time,
 * CurrentValueSubject, which also stores the last value and replays it on subscribe, and Just,
 * which hands its one value to each subscriber. Cases cover cancelling inside a delivery,
 * subscriptions that outlive the subject, and sends from several threads.
 */
#include "combine/subject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "combine/just.h"

namespace tz {
namespace {

TEST(PassthroughSubjectTest, DeliversToCurrentSubscribersOnly) {
  PassthroughSubject<int> subject;
  subject.send(1);  // nobody listens yet
  std::vector<int> got;
  AnyCancellable subscription = subject.sink([&](int value) { got.push_back(value); });
  subject.send(2);
  subject.send(3);
  subscription.cancel();
  subject.send(4);
  EXPECT_EQ(got, (std::vector<int>{2, 3}));
  EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(PassthroughSubjectTest, DestroyingTheCancellableEndsTheSubscription) {
  PassthroughSubject<int> subject;
  int count = 0;
  {
    // Destroying the returned AnyCancellable at the end of the block cancels it.
    auto subscription = subject.sink([&] { ++count; });
    subject.send(1);
  }
  subject.send(2);
  EXPECT_EQ(count, 1);
}

TEST(PassthroughSubjectTest, SubscriberCancellingDuringDelivery) {
  PassthroughSubject<int> subject;
  std::vector<std::string> log;
  AnyCancellable first, second;
  first = subject.sink([&](int value) {
    log.push_back("first " + std::to_string(value));
    first.cancel();   // itself
    second.cancel();  // a later subscriber of the same delivery
  });
  second = subject.sink([&](int value) { log.push_back("second " + std::to_string(value)); });
  subject.send(1);
  subject.send(2);
  // Cancelling second during value 1 stops it before that same delivery reaches it, and first is
  // gone by value 2.
  EXPECT_EQ(log, std::vector<std::string>{"first 1"});
}

TEST(PassthroughSubjectTest, SubjectDestroyedWhileSubscribed) {
  AnyCancellable subscription;
  {
    PassthroughSubject<int> subject;
    subscription = subject.sink([](int) {});
  }
  subscription.cancel();  // the subject is gone: nothing to do, no crash
  EXPECT_FALSE(subscription.isActive());
}

TEST(PassthroughSubjectTest, SubscribingDuringDeliveryWaitsForTheNextValue) {
  PassthroughSubject<int> subject;
  std::vector<int> late;
  std::vector<AnyCancellable> bag;
  subject
      .sink([&](int) {
        // The size check adds the late subscriber only during the first value, so it misses 1 and
        // gets 2.
        if (bag.size() == 1) subject.sink([&](int value) { late.push_back(value); }).store(bag);
      })
      .store(bag);
  subject.send(1);
  subject.send(2);
  EXPECT_EQ(late, std::vector<int>{2});
}

TEST(PassthroughSubjectTest, SendingFromManyThreadsDeliversEveryValue) {
  PassthroughSubject<int> subject;
  std::atomic<int> sum = 0;
  auto subscription = subject.sink([&](int value) { sum += value; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 1; i <= 100; ++i) subject.send(i);
    });
  }
  for (auto& thread : threads) thread.join();
  // Each of the four threads sends 1 to 100, which sums to 5050, so a lost or doubled value would
  // change the total.
  EXPECT_EQ(sum, 4 * 5050);
}

TEST(CurrentValueSubjectTest, NewSubscriberGetsTheCurrentValueAtOnce) {
  CurrentValueSubject<std::string> subject("first");
  subject.send("second");
  std::vector<std::string> got;
  auto subscription = subject.sink([&](const std::string& value) { got.push_back(value); });
  // Only the latest value is replayed, not the history.
  EXPECT_EQ(got, std::vector<std::string>{"second"});
  subject.send("third");
  EXPECT_EQ(got, (std::vector<std::string>{"second", "third"}));
  EXPECT_EQ(subject.value(), "third");
}

TEST(CurrentValueSubjectTest, ValueIsStoredBeforeDelivery) {
  CurrentValueSubject<int> subject(0);
  std::vector<int> seenInside;
  auto subscription = subject.sink([&](int) { seenInside.push_back(subject.value()); });
  subject.send(5);
  // At subscribe time value() is 0; during send(5) the sink already reads 5.
  EXPECT_EQ(seenInside, (std::vector<int>{0, 5}));
}

TEST(JustTest, EachSubscriberGetsTheValueOnce) {
  auto just = Just(std::string("hello"));
  // Subscribing twice shows the value is handed out per subscriber, not used up.
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> got;
    auto subscription = just.sink([&](const std::string& value) { got.push_back(value); });
    EXPECT_EQ(got, std::vector<std::string>{"hello"});
  }
}

}  // namespace
}  // namespace tz
