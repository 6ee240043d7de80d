#include "combine/published.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tz {
namespace {

class Counter : public ObservableObject {
 public:
  Published<int> count{this, 0};
  Published<std::string> name{this, "none"};
};

TEST(PublishedTest, NewSubscriberGetsTheCurrentValueAtOnce) {
  Published<int> property(3);
  std::vector<int> got;
  auto subscription = property.publisher().sink([&](int value) { got.push_back(value); });
  EXPECT_EQ(got, std::vector<int>{3});
  property = 4;
  EXPECT_EQ(got, (std::vector<int>{3, 4}));
}

// The change is announced, then delivered, and only then stored: everyone
// who looks at the property while being told still sees the old value.
TEST(PublishedTest, ChangeIsAnnouncedBeforeItIsStored) {
  Counter counter;
  std::vector<std::string> log;
  auto willChange = counter.objectWillChange().sink(
      [&] { log.push_back("will change, count " + std::to_string(counter.count.value())); });
  auto values = counter.count.publisher().sink([&](int value) {
    log.push_back("value " + std::to_string(value) + ", count " +
                  std::to_string(counter.count.value()));
  });
  log.clear();  // drop the first delivery of the current value

  counter.count = 7;
  EXPECT_EQ(log, (std::vector<std::string>{"will change, count 0", "value 7, count 0"}));
  EXPECT_EQ(counter.count.value(), 7);
}

// A value that counts the copies made of it.
struct Tracked {
  int value = 0;
  int* copies = nullptr;
  Tracked(int value, int* copies) : value(value), copies(copies) {}
  Tracked(const Tracked& other) : value(other.value), copies(other.copies) { ++*copies; }
  Tracked(Tracked&&) = default;
  Tracked& operator=(const Tracked& other) {
    value = other.value;
    copies = other.copies;
    ++*copies;
    return *this;
  }
  Tracked& operator=(Tracked&&) = default;
};

// shared() hands out the stored value itself: no copy, the same object until
// the next change, and still whole after it for whoever holds it.
TEST(PublishedTest, SharedValueIsTheStoredOneAndOutlivesAChange) {
  int copies = 0;
  Published<Tracked> property(Tracked(1, &copies));
  const std::shared_ptr<const Tracked> first = property.shared();
  EXPECT_EQ(property.shared().get(), first.get());
  int seenWhileDelivered = 0;
  auto subscription = property.publisher().sink(
      [&](const Tracked&) { seenWhileDelivered = property.shared()->value; });
  const int copiesBefore = copies;  // the new subscriber was handed a copy
  property.set(Tracked(2, &copies));
  EXPECT_EQ(seenWhileDelivered, 1) << "the old value until the new one is stored";
  const std::shared_ptr<const Tracked> second = property.shared();
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(first->value, 1);
  EXPECT_EQ(second->value, 2);
  EXPECT_EQ(copies, copiesBefore) << "setting and sharing copy nothing";
}

TEST(PublishedTest, EveryPropertyOfTheOwnerAnnouncesThroughTheSameSubject) {
  Counter counter;
  int announcements = 0;
  auto subscription = counter.objectWillChange().sink([&] { ++announcements; });
  counter.count = 1;
  counter.name = "one";
  counter.count = 1;  // an equal value is announced too
  EXPECT_EQ(announcements, 3);
}

TEST(PublishedTest, SubscriberCancellingItselfDuringDelivery) {
  Published<int> property(0);
  std::vector<int> got;
  AnyCancellable subscription;
  subscription = property.publisher().sink([&](int value) {
    got.push_back(value);
    if (value == 1) subscription.cancel();
  });
  property = 1;
  property = 2;
  EXPECT_EQ(got, (std::vector<int>{0, 1}));
}

TEST(PublishedTest, PropertyDestroyedWhileSubscribed) {
  AnyCancellable subscription;
  {
    Published<int> property(1);
    subscription = property.publisher().sink([](int) {});
  }
  subscription.cancel();
  EXPECT_FALSE(subscription.isActive());
}

}  // namespace
}  // namespace tz
