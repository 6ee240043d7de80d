/*
 * Tests guards that wrap a callback so it runs only while what it depends on is alive.
 * WeakFactory::guard ties callbacks to a factory that invalidate or destruction switches off.
 * guardWeak ties them to a weak reference to a shared owner, locked only for each call, and
 * returns a default value once the owner is gone. weakOf and the guardWeak overload taking a
 * reference reach an owner held by enable_shared_from_this. guardWeakOnMain posts the call to
 * MainQueue with copied arguments and looks the owner up only when the queued work runs.
 */
#include "dispatch/weak_guard.h"

#include <gtest/gtest.h>

#include <functional>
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
  // Destroying the factory switches off both callbacks it made, so "c" and "d" never reach the
  // log.
  factory.reset();
  first("c");
  second("d");

  WeakFactory early;
  auto third = early.guard([&log] { log.push_back("e"); });
  third();
  // invalidate has the same effect as destruction while the factory still exists.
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
  // The callback keeps only a weak reference; a strong one exists just while a call runs.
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
  // Once the owner is gone, the call returns without running the work.
  callback(5);
  EXPECT_FALSE(useCountDuringCall.has_value());
}

// A work with an answer gives it while the owner lives and an empty answer
// (false, 0, no text) once it is gone.
TEST(WeakGuardTest, AnswersWhileTheOwnerLivesAndEmptyAnswersAfter) {
  struct Owner {
    std::string name = "kept";
  };
  auto owner = std::make_shared<Owner>();
  auto reached = guardWeak(owner, [](Owner&, int) { return true; });
  auto length = guardWeak(owner, [](Owner& self) { return self.name.size(); });
  auto name = guardWeak(owner, [](Owner& self) -> std::string { return self.name; });
  EXPECT_TRUE(reached(1));
  EXPECT_EQ(length(), 4u);
  EXPECT_EQ(name(), "kept");
  owner.reset();
  EXPECT_FALSE(reached(1));
  EXPECT_EQ(length(), 0u);
  EXPECT_EQ(name(), "");
}

TEST(WeakGuardTest, InvalidationFromAnotherThreadIsSeen) {
  WeakFactory factory;
  int runs = 0;
  auto callback = factory.guard([&runs] { ++runs; });
  // Joining before the call orders the invalidation before it, so the call must see it.
  std::thread other([&factory] { factory.invalidate(); });
  other.join();
  callback();
  EXPECT_EQ(runs, 0);
}

// A base that shares itself and a subclass that uses the guard on itself,
// as owners in the UI libraries do.
class SharedBase : public std::enable_shared_from_this<SharedBase> {
 public:
  virtual ~SharedBase() = default;
};

class SelfGuardingOwner : public SharedBase {
 public:
  std::vector<std::string> heard;
  std::function<void(std::string)> listener() {
    // The guard keeps no strong reference to this (use_count stays 1 in the test below) and does
    // nothing when no shared_ptr owns the object.
    return guardWeak(*this, [](SelfGuardingOwner& self, const std::string& word) {
      self.heard.push_back(word);
    });
  }
};

TEST(WeakGuardTest, WeakOfIsTypedAsTheOwnerAndEmptyWhenNothingHoldsIt) {
  auto owner = std::make_shared<SelfGuardingOwner>();
  std::weak_ptr<SelfGuardingOwner> weak = weakOf(*owner);
  EXPECT_EQ(weak.lock().get(), owner.get());
  // Under owner_before, neither weak pointer orders before the other, which means both share one
  // control block.
  EXPECT_FALSE(weak.owner_before(owner->weak_from_this()) ||
               owner->weak_from_this().owner_before(weak));  // one control block
  owner.reset();
  EXPECT_TRUE(weak.expired());

  SelfGuardingOwner onStack;
  // An object not held by a shared_ptr has an empty weak reference, so its listener never runs.
  EXPECT_TRUE(weakOf(onStack).expired());
  auto never = onStack.listener();
  never("unheard");
  EXPECT_TRUE(onStack.heard.empty());
}

TEST(WeakGuardTest, SelfGuardRunsWhileHeldAndNeverKeepsTheOwner) {
  auto owner = std::make_shared<SelfGuardingOwner>();
  auto listener = owner->listener();
  listener("one");
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"one"}));
  // Only the test's own reference exists; the listener holds none.
  EXPECT_EQ(owner.use_count(), 1);
  std::weak_ptr<SelfGuardingOwner> observer = owner;
  owner.reset();
  EXPECT_TRUE(observer.expired());
  listener("two");  // nothing to reach, nothing happens
}

TEST(WeakGuardTest, MainQueueGuardCopiesArgumentsAndLooksTheOwnerUpWhenItRuns) {
  MainQueueTestScope scope;
  struct Owner {
    std::vector<std::string> heard;
  };
  auto owner = std::make_shared<Owner>();
  int runs = 0;
  auto callback = guardWeakOnMain(owner, [&runs](Owner& self, const std::string& word, int times) {
    ++runs;
    for (int i = 0; i < times; ++i) self.heard.push_back(word);
  });
  std::thread other([&callback] {
    std::string word = "far";
    // Arguments are copied when the call is posted, so changing word afterwards cannot change what
    // is delivered.
    callback(word, 2);
    word = "changed after the call";
  });
  other.join();
  EXPECT_TRUE(owner->heard.empty());  // posted, not run
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"far", "far"}));

  // Gone between the post and the run: the work does nothing.
  callback(std::string("late"), 1);
  std::weak_ptr<Owner> observer = owner;
  owner.reset();
  EXPECT_TRUE(observer.expired());  // the posted work holds no reference
  // One posted item runs, but it finds the owner gone and skips the work, so runs stays at 1.
  EXPECT_EQ(MainQueue::shared().runUntilIdle(), 1u);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tz
