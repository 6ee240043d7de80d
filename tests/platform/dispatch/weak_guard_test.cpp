#include "dispatch/weak_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tz {
namespace {

TEST(WeakGuardTest, FactoryCallbacksStopWhenInvalidatedOrDestroyed) {
  std::vector<std::string> log;
  auto factory = std::make_unique<WeakFactory>();
  auto first = factory->guard([&log](const std::string& word) { log.push_back(word); });
  auto second = factory->guard([&log](const std::string& word) { log.push_back("2:" + word); });
  first("a");
  second("b");
  factory.reset();
  first("c");
  second("d");

  WeakFactory early;
  auto third = early.guard([&log] { log.push_back("e"); });
  third();
  early.invalidate();
  third();
  EXPECT_FALSE(early.isValid());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "2:b", "e"}));
}

TEST(WeakGuardTest, WeakOwnerIsLockedForTheCallAndNeverKeptAlive) {
  struct Owner {
    int calls = 0;
  };
  auto owner = std::make_shared<Owner>();
  std::weak_ptr<Owner> observer = owner;
  std::optional<long> useCountDuringCall;
  auto callback = guardWeak(owner, [&](Owner& self, int amount) {
    self.calls += amount;
    useCountDuringCall = observer.use_count();
  });
  callback(2);
  EXPECT_EQ(owner->calls, 2);
  EXPECT_EQ(useCountDuringCall, 2);  // the caller's reference and the call's own
  owner.reset();
  EXPECT_TRUE(observer.expired());
  useCountDuringCall.reset();
  callback(5);
  EXPECT_FALSE(useCountDuringCall.has_value());
}

TEST(WeakGuardTest, InvalidationFromAnotherThreadIsSeen) {
  WeakFactory factory;
  int runs = 0;
  auto callback = factory.guard([&runs] { ++runs; });
  std::thread other([&factory] { factory.invalidate(); });
  other.join();
  callback();
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace tz
