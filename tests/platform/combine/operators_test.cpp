/*
 * Tests the publisher operators chained onto subjects, the receiveOnMain hop that defers delivery
 * to the main queue, and the ownership rules of AnyCancellable and its containers. Each sink
 * returns an AnyCancellable that ends its subscription when cancelled, destroyed or overwritten.
 * The receiveOnMain tests drive MainQueue by hand through runUntilIdle inside a
 * MainQueueTestScope.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "combine/subject.h"
#include "dispatch/main_queue.h"

namespace tz {
namespace {

TEST(OperatorsTest, MapFilterDropFirstAndRemoveDuplicatesChain) {
  PassthroughSubject<int> subject;
  std::vector<std::string> got;
  auto subscription = subject.publisher()
                          .dropFirst()
                          .filter([](int value) { return value >= 0; })
                          .removeDuplicates()
                          .map([](int value) { return std::to_string(value * 10); })
                          .sink([&](const std::string& value) { got.push_back(value); });
  // The values that get through are 2, 3 and 1, which map turns into "20", "30" and "10".
  for (int value : {1, 2, 2, -1, 2, 3, 3, 1}) subject.send(value);
  // 1 dropped first; -1 filtered; repeats of 2 collapse across the filtered
  // value because removeDuplicates compares what reaches it.
  EXPECT_EQ(got, (std::vector<std::string>{"20", "30", "10"}));
}

TEST(OperatorsTest, PerSubscriptionStateIsNotShared) {
  PassthroughSubject<int> subject;
  // The chain is built once, but each sink gets its own dropFirst counter and removeDuplicates
  // memory.
  auto publisher = subject.publisher().removeDuplicates().dropFirst();
  std::vector<int> first, second;
  auto a = publisher.sink([&](int value) { first.push_back(value); });
  subject.send(1);
  subject.send(2);
  // For b the 2 passes its fresh removeDuplicates and is eaten by its dropFirst, while a's
  // removeDuplicates blocks it as a repeat; both then get 3.
  auto b = publisher.sink([&](int value) { second.push_back(value); });
  subject.send(2);
  subject.send(3);
  EXPECT_EQ(first, (std::vector<int>{2, 3}));
  EXPECT_EQ(second, std::vector<int>{3});
}

TEST(OperatorsTest, CompactMapDropsEmptyResults) {
  PassthroughSubject<std::string> subject;
  std::vector<int> got;
  auto subscription = subject.publisher()
                          .compactMap([](const std::string& text) -> std::optional<int> {
                            if (text.empty()) return std::nullopt;
                            return static_cast<int>(text.size());
                          })
                          .sink([&](int value) { got.push_back(value); });
  // The empty string maps to nullopt and is dropped; the others deliver their lengths.
  for (const char* text : {"ab", "", "abcd"}) subject.send(text);
  EXPECT_EQ(got, (std::vector<int>{2, 4}));
}

class ReceiveOnMainTest : public ::testing::Test {
 protected:
  MainQueueTestScope scope;
};

TEST_F(ReceiveOnMainTest, DeliveryIsAlwaysAsynchronous) {
  CurrentValueSubject<int> subject(1);
  std::vector<int> got;
  auto subscription =
      subject.publisher().receiveOnMain().sink([&](int value) { got.push_back(value); });
  EXPECT_TRUE(got.empty());  // not even the current value arrives inside sink()
  subject.send(2);
  EXPECT_TRUE(got.empty());
  // Draining delivers the current value 1 and then the sent 2.
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(got, (std::vector<int>{1, 2}));
}

TEST_F(ReceiveOnMainTest, ValuesSentFromAWorkerArriveOnTheMainQueue) {
  PassthroughSubject<int> subject;
  std::vector<bool> onMain;
  auto subscription = subject.publisher().receiveOnMain().sink(
      [&](int) { onMain.push_back(MainQueue::shared().isCurrent()); });
  // The send runs on another thread, but the sink must still run on the thread that drains the
  // queue.
  std::thread worker([&] { subject.send(1); });
  worker.join();
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(onMain, std::vector<bool>{true});
}

TEST_F(ReceiveOnMainTest, NothingArrivesAfterCancel) {
  PassthroughSubject<int> subject;
  int count = 0;
  auto subscription = subject.publisher().receiveOnMain().sink([&] { ++count; });
  subject.send(1);
  subscription.cancel();  // the value is already queued
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(count, 0);
}

TEST(CancellableTest, BagsCancelEverythingTheyHold) {
  PassthroughSubject<int> subject;
  int count = 0;
  {
    std::vector<AnyCancellable> list;
    CancellableSet set;
    subject.sink([&] { ++count; }).store(list);
    subject.sink([&] { ++count; }).store(set);
    // insert returns a key that erase accepts once; a second erase reports false.
    const std::size_t key = set.insert(subject.sink([&] { ++count; }));
    subject.send(0);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(set.erase(key));
    EXPECT_FALSE(set.erase(key));
    subject.send(0);
    // The erased subscription stopped counting: two more, not three.
    EXPECT_EQ(count, 5);
  }
  subject.send(0);
  EXPECT_EQ(count, 5);
  // Leaving the block destroyed both containers, which cancelled every subscription they held.
  EXPECT_EQ(subject.subscriberCount(), 0u);
}

TEST(CancellableTest, MoveAssignmentCancelsTheOldSubscription) {
  PassthroughSubject<int> subject;
  int first = 0, second = 0;
  AnyCancellable subscription = subject.sink([&] { ++first; });
  // Assigning a new subscription cancels the one it replaces, so the first sink gets nothing.
  subscription = subject.sink([&] { ++second; });
  subject.send(0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace tz
