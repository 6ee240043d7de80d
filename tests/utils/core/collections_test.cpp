/*
 * Exercises the generic collection helpers and the number helpers. The collection helpers covered
 * are bounds-checked element lookup, in-place mutation that stops at a thrown error, sorting and
 * min/max by a member pointer, copying any range into a vector, and upsert by a key. The number
 * helpers covered are clamping, range membership, linear interpolation and a repeat-count loop.
 * Each test builds its own local values, so nothing is shared between tests. The clamp test is the
 * only one that installs a ScopedRecordingTracker, so a reversed range shows up as a recorded soft
 * assertion instead of failing the test.
 */
#include "utils/core/collections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <stdexcept>
#include <string>

#include "utils/core/numbers.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

// Test element whose defaulted equality lets whole vectors be compared. The first upsert below
// replaces {"a", 1} and not {"a", 3}, so without a key path the match is on id, not on the whole
// value.
struct Item {
  std::string id;
  int rank = 0;
  friend bool operator==(const Item&, const Item&) = default;
};

TEST(Collections, ElementAtOnlyInsideIndices) {
  const std::vector<int> values{10, 20, 30};
  EXPECT_EQ(elementAt(values, 0), 10);
  EXPECT_EQ(elementAt(values, 2), 30);
  EXPECT_EQ(elementAt(values, 3), std::nullopt);
  // A negative index also gives nullopt, so the index is checked at both ends instead of wrapping
  // or reading out of bounds.
  EXPECT_EQ(elementAt(values, -1), std::nullopt);
  // A std::list has no random access, so elementAt must also walk a node-based range.
  EXPECT_EQ(elementAt(std::list<int>{1, 2}, 1), 2);
}

TEST(Collections, MutateEachStopsAtFirstErrorKeepingEarlierChanges) {
  std::vector<int> values{1, 2, 3, 4};
  // The lambda throws on the third element. The first two keep their new values, and the thrower
  // and everything after it stay untouched.
  EXPECT_THROW(mutateEach(values,
                          [](int& v) {
                            if (v == 3) throw std::runtime_error("stop");
                            v *= 10;
                          }),
               std::runtime_error);
  EXPECT_EQ(values, (std::vector<int>{10, 20, 3, 4}));
}

TEST(Collections, SortedByKeyPathBothDirectionsAndComparator) {
  const std::vector<Item> items{{"a", 2}, {"b", 3}, {"c", 1}, {"d", 3}};
  auto ids = [](const std::vector<Item>& list) {
    std::string out;
    for (const auto& item : list) out += item.id;
    return out;
  };
  // Ranks are a2 b3 c1 d3. Ascending gives c, a, then b before d, because equal keys keep their
  // source order.
  EXPECT_EQ(ids(sortedByKeyPath(items, &Item::rank)), "cabd");
  // Descending gives "bdac", not the reverse of "cabd" (which would be "dbac"): b still comes
  // before d, so ties stay in source order in both directions.
  EXPECT_EQ(ids(sortedByKeyPath(items, &Item::rank, false)), "bdac");
  // With an explicit comparator the key is id, and std::greater puts the ids in descending order.
  EXPECT_EQ(ids(sortedByKeyPath(items, &Item::id, std::greater<>())), "dcba");
  EXPECT_EQ(ids(items), "abcd");  // the source is not touched
}

TEST(Collections, MaxAndMinGiveFirstOfEqualKeys) {
  const std::vector<Item> items{{"a", 2}, {"b", 3}, {"c", 1}, {"d", 3}, {"e", 1}};
  // Rank 3 is held by b and d and rank 1 by c and e. The first holder in source order wins each
  // time, and an empty vector gives nullopt.
  EXPECT_EQ(maxByKeyPath(items, &Item::rank)->id, "b");
  EXPECT_EQ(minByKeyPath(items, &Item::rank)->id, "c");
  EXPECT_EQ(maxByKeyPath(std::vector<Item>{}, &Item::rank), std::nullopt);
  EXPECT_EQ(minByKeyPath(std::vector<Item>{}, &Item::rank), std::nullopt);
}

TEST(Collections, ArrayCopiesAnyRange) {
  const std::list<int> values{3, 1, 2};
  EXPECT_EQ(array(values), (std::vector<int>{3, 1, 2}));
}

TEST(Collections, UpsertReplacesFirstMatchOrAppends) {
  std::vector<Item> items{{"a", 1}, {"b", 2}, {"a", 3}};
  upsert(items, Item{"a", 9});
  EXPECT_EQ(items, (std::vector<Item>{{"a", 9}, {"b", 2}, {"a", 3}}));
  upsert(items, Item{"z", 5});
  EXPECT_EQ(items.back(), (Item{"z", 5}));
  EXPECT_EQ(items.size(), 4u);
  // Keyed on rank, {"q", 2} matches the element of rank 2 at index 1, so it replaces that element
  // in place.
  upsert(items, Item{"q", 2}, &Item::rank);
  EXPECT_EQ(items[1], (Item{"q", 2}));
}

TEST(Numbers, ClampedChecksBoundsAndStillReturns) {
  ScopedRecordingTracker tracker;
  EXPECT_EQ(clamped(5, 0, 10), 5);
  EXPECT_EQ(clamped(-5, 0, 10), 0);
  EXPECT_EQ(clamped(15, 0, 10), 10);
  EXPECT_TRUE(tracker.errors().empty());
  // With from greater than to, a report is recorded and the call still returns a value: here 0,
  // the `to` argument.
  EXPECT_EQ(clamped(5, 10, 0), 0);
  ASSERT_EQ(tracker.errors().size(), 1u);
  EXPECT_EQ(tracker.errors()[0].domain(), "[Assertion]: Invalid Clamp Range");
  EXPECT_EQ(tracker.errors()[0].userInfo().at("message"), "`to` should be greater than `from`");
  // The ClosedRange overloads clamp without recording, which is why the count is still 1 at the
  // end.
  EXPECT_EQ(clamped(5, ClosedRange<int>{0, 3}), 3);
  EXPECT_EQ(clamped(-1.5, ClosedRange<double>{0, 3}), 0.0);
  EXPECT_EQ(tracker.errors().size(), 1u);
}

TEST(Numbers, IsBetweenAcceptsBoundsInEitherOrder) {
  // The bounds may come in either order and both are inclusive, so 10 lies inside [0, 10].
  EXPECT_TRUE(isBetween(5, 10, 0));
  EXPECT_TRUE(isBetween(5, 0, 10));
  EXPECT_TRUE(isBetween(10, 0, 10));
  EXPECT_FALSE(isBetween(11, 10, 0));
  EXPECT_FALSE(isBetween(-1, 0, 10));
}

TEST(Numbers, LerpAndInverseLerp) {
  EXPECT_DOUBLE_EQ(lerp(10.0, 20.0, 0.25), 12.5);
  // t is not limited to [0, 1]: 10 + 1.5 × (20 − 10) = 25.
  EXPECT_DOUBLE_EQ(lerp(10.0, 20.0, 1.5), 25.0);
  EXPECT_DOUBLE_EQ(inverseLerp(10.0, 20.0, 12.5), 0.25);
  // Equal bounds give (2 − 1) / (1 − 1), a division by zero that yields infinity instead of an
  // error.
  EXPECT_TRUE(std::isinf(inverseLerp(1.0, 1.0, 2.0)));
}

TEST(Numbers, TimesRunsNonNegativeCountAndStopsOnError) {
  int runs = 0;
  times(3, [&] { ++runs; });
  // Negative and zero counts run the body no times, so runs is still 3 after these three calls.
  times(-2, [&] { ++runs; });
  times(0, [&] { ++runs; });
  EXPECT_EQ(runs, 3);
  EXPECT_THROW(times(5,
                     [&] {
                       // runs enters at 3, so the 5 requested iterations throw on the second one.
                       // The exception leaves times() and the remaining three never run.
                       if (++runs == 5) throw std::runtime_error("stop");
                     }),
               std::runtime_error);
  EXPECT_EQ(runs, 5);
}

}  // namespace
}  // namespace tz
