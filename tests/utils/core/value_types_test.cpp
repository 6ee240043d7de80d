/*
 * Tests value types. The row-major Matrix is covered for checked factories, bounds-checked and
 * flat-index access, traversal and JSON coding. Also covered are the clamped Percent, a Queue
 * ordered by an optional comparator or by arrival, and a generic Size with clamping constructors,
 * scaling and float conversion. The only shared state is Percent::zero, which one test changes and
 * sets back.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "utils/core/matrix.h"
#include "utils/core/measurable_size.h"
#include "utils/core/percent.h"
#include "utils/core/queue.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

// make returns nullopt unless rows*columns equals the element count and the dimensions are valid.
// Elements are stored row-major, so (1,0) is the fourth element, 4.
TEST(Matrix, CheckingConstructors) {
  EXPECT_EQ(Matrix<int>::make(2, 3, {1, 2, 3, 4, 5}), std::nullopt);
  EXPECT_EQ(Matrix<int>::make(-1, -1, {1}), std::nullopt);
  auto matrix = Matrix<int>::make(2, 3, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(matrix);
  EXPECT_EQ((*matrix)(1, 0), 4);
  EXPECT_EQ(matrix->count(), 6);

  // fromArrays rejects ragged rows. An empty list gives a 0x0 matrix, and one empty row gives a
  // 1x0 matrix.
  EXPECT_EQ(Matrix<int>::fromArrays({{1, 2}, {3, 4, 5}}), std::nullopt);
  auto empty = Matrix<int>::fromArrays({});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rows, 0);
  EXPECT_EQ(empty->columns, 0);
  auto oneEmptyRow = Matrix<int>::fromArrays({{}});
  EXPECT_EQ(oneEmptyRow->rows, 1);
  EXPECT_EQ(oneEmptyRow->columns, 0);
  EXPECT_EQ(Matrix<int>::fromArrays({{1, 2}, {3, 4}}), Matrix<int>::make(2, 2, {1, 2, 3, 4}));

  // The fill constructor repeats the value rows*columns times. Negative dimensions give an empty
  // grid instead of failing.
  const Matrix<char> filled(2, 2, 'x');
  EXPECT_EQ(filled.grid, (std::vector<char>{'x', 'x', 'x', 'x'}));
  EXPECT_EQ(Matrix<char>(-2, 3, 'x').count(), 0);
  EXPECT_EQ(Matrix<int>().count(), 0);
}

// safe checks only the flat index row*columns+column against the grid. So {0,3} maps to index 3
// and returns 4. contains checks each coordinate against its own dimension and rejects that
// position, and operator() throws out_of_range for it.
TEST(Matrix, SafeAccessUsesFlatIndex) {
  const auto matrix = *Matrix<int>::make(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(matrix.safe({0, 3}), 4);  // flat index 3 lies inside the grid
  EXPECT_EQ(matrix.safe({2, 0}), std::nullopt);
  EXPECT_EQ(matrix.safe({0, -1}), std::nullopt);
  EXPECT_FALSE(matrix.contains(0, 3));
  EXPECT_TRUE(matrix.contains(MatrixPosition{1, 2}));
  EXPECT_THROW(matrix(0, 3), std::out_of_range);
  // rowSafe and columnSafe return nullopt for indexes outside the dimensions and the elements of
  // that row or column otherwise.
  EXPECT_EQ(matrix.rowSafe(-1), std::nullopt);
  EXPECT_EQ(matrix.columnSafe(-1), std::nullopt);
  EXPECT_EQ(matrix.rowSafe(2), std::nullopt);
  EXPECT_EQ(matrix.columnSafe(3), std::nullopt);
  EXPECT_EQ(matrix.rowSafe(1), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(matrix.columnSafe(2), (std::vector<int>{3, 6}));
}

TEST(Matrix, RowsColumnsAndRowArrays) {
  const auto matrix = *Matrix<int>::make(3, 2, {0, 1, 2, 3, 4, 5});
  // In a 3x2 matrix, column 1 takes every second element starting at index 1: 1, 3, 5.
  EXPECT_EQ(matrix.column(1), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(matrix.row(2), (std::vector<int>{4, 5}));
  EXPECT_EQ(matrix.rowArrays(), (std::vector<std::vector<int>>{{0, 1}, {2, 3}, {4, 5}}));
  EXPECT_EQ(Matrix<int>::fromArrays({{}, {}})->rowArrays().size(), 2u);
  // A 1x0 matrix has no column 0, so column throws.
  EXPECT_THROW(Matrix<int>::fromArrays({{}})->column(0), std::out_of_range);
}

TEST(Matrix, WritesAndWalks) {
  auto matrix = *Matrix<int>::make(2, 2, {1, 2, 3, 4});
  matrix(0, 1) = 20;
  matrix[MatrixPosition{1, 0}] = 30;
  // Writes through operator() and through operator[] with a position both land in the row-major
  // grid.
  EXPECT_EQ(matrix.grid, (std::vector<int>{1, 20, 30, 4}));

  // map may change the element type, here from int to double, and keeps the dimensions.
  const auto doubled = matrix.map([](int v) { return v * 2.0; });
  EXPECT_EQ(doubled.rows, 2);
  EXPECT_EQ(doubled.grid, (std::vector<double>{2, 40, 60, 8}));

  std::vector<std::string> visits;
  // forEachPosition visits row by row, passing the row, the column and the value.
  matrix.forEachPosition([&](int r, int c, int v) {
    visits.push_back(std::to_string(r) + std::to_string(c) + ":" + std::to_string(v));
  });
  EXPECT_EQ(visits, (std::vector<std::string>{"00:1", "01:20", "10:30", "11:4"}));

  int sum = 0;
  matrix.forEach([&](int v) { sum += v; });
  // 1 + 20 + 30 + 4 = 55.
  EXPECT_EQ(sum, 55);
  matrix.mutateEach([](int& v) { v += 1; });
  EXPECT_EQ(matrix.grid, (std::vector<int>{2, 21, 31, 5}));
  EXPECT_EQ(matrix.firstWhere([](int v) { return v > 20; }), 21);
  EXPECT_EQ(matrix.firstWhere([](int v) { return v > 100; }), std::nullopt);
  // An exception thrown in the map closure passes out of map.
  EXPECT_THROW(matrix.map([](int v) -> int {
    if (v == 31) throw std::runtime_error("bad");
    return v;
  }),
               std::runtime_error);
}

// Equality and hashing include the dimensions, so the same six elements compare and hash
// differently as 2x3 and as 3x2.
TEST(Matrix, EqualityHashingAndCoding) {
  const auto wide = *Matrix<int>::make(2, 3, {1, 2, 3, 4, 5, 6});
  const auto tall = *Matrix<int>::make(3, 2, {1, 2, 3, 4, 5, 6});
  EXPECT_NE(wide, tall);
  EXPECT_NE(std::hash<Matrix<int>>()(wide), std::hash<Matrix<int>>()(tall));
  EXPECT_EQ(std::hash<Matrix<int>>()(wide),
            std::hash<Matrix<int>>()(*Matrix<int>::make(2, 3, {1, 2, 3, 4, 5, 6})));

  const nlohmann::json json = wide;
  EXPECT_EQ(json, nlohmann::json::parse(R"({"rows":2,"columns":3,"grid":[1,2,3,4,5,6]})"));
  EXPECT_EQ(json.get<Matrix<int>>(), wide);

  // A grid that does not match its dimensions is decoded as stored.
  const auto odd = nlohmann::json::parse(R"({"rows":2,"columns":2,"grid":[1]})").get<Matrix<int>>();
  EXPECT_EQ(odd.grid.size(), 1u);
  // The short grid makes element access throw even inside the declared 2x2 bounds.
  EXPECT_THROW(odd(1, 1), std::out_of_range);
  EXPECT_THROW(nlohmann::json::parse(R"({"rows":2})").get<Matrix<int>>(),
               nlohmann::json::exception);

  const nlohmann::json position = MatrixPosition{1, 2};
  EXPECT_EQ(position, nlohmann::json::parse(R"({"row":1,"column":2})"));
  EXPECT_EQ(position.get<MatrixPosition>(), (MatrixPosition{1, 2}));
  // Duplicate positions collapse to one entry through the std::hash specialization and equality
  // for MatrixPosition.
  std::unordered_set<MatrixPosition> set{{1, 2}, {2, 1}, {1, 2}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(Percent, LimitsEveryNumber) {
  ScopedRecordingTracker tracker;
  struct Case {
    Percent percent;
    double value;
  };
  const Case cases[] = {
      {Percent(1.7), 1},
      {Percent(-0.2), 0},
      {Percent(5), 1},
      {Percent(-3), 0},
      {Percent(0), 0},
      {Percent(1), 1},
      {0.25, 0.25},
      {Percent(0.25).inverted(), 0.75},
      {Percent(1.4).inverted(), 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.percent.value(), c.value);
  EXPECT_TRUE(tracker.errors().empty());
  EXPECT_EQ(Percent::zero.value(), 0);
  // Percent::zero is a writable static. It is set back to 0 so later tests see the expected value.
  Percent::zero = 0.5;
  EXPECT_EQ(Percent::zero.value(), 0.5);
  Percent::zero = 0;
}

// With a comparator, dequeue yields the smallest item first. Without one, the queue is first in,
// first out. An empty queue gives nullopt from both peek and dequeue.
TEST(Queue, OrdersByComparatorOrArrival) {
  Queue<int> sorted({5, 1, 3}, std::less<int>());
  Queue<int> fifo({5, 1, 3});
  std::vector<int> fromSorted, fromFifo;
  while (auto v = sorted.dequeue()) fromSorted.push_back(*v);
  while (auto v = fifo.dequeue()) fromFifo.push_back(*v);
  EXPECT_EQ(fromSorted, (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(fromFifo, (std::vector<int>{5, 1, 3}));
  EXPECT_EQ(sorted.peek(), std::nullopt);
  EXPECT_EQ(sorted.dequeue(), std::nullopt);
  EXPECT_TRUE(sorted.isEmpty());
}

// Setting a comparator re-sorts the existing items stably. Later enqueues insert after equal
// items, so items with equal keys keep arrival order ('a', 'c', 'f' for key 2). Clearing the
// comparator with nullptr makes enqueue append at the back again.
TEST(Queue, NewComparatorReordersAndEqualItemsKeepArrivalOrder) {
  using Pair = std::pair<int, char>;
  Queue<Pair> queue({{2, 'a'}, {1, 'b'}, {2, 'c'}});
  queue.setComparator([](const Pair& x, const Pair& y) { return x.first < y.first; });
  EXPECT_EQ(queue.items(), (std::vector<Pair>{{1, 'b'}, {2, 'a'}, {2, 'c'}}));
  queue.enqueue({1, 'd'});
  queue.enqueue(std::vector<Pair>{{0, 'e'}, {2, 'f'}});
  EXPECT_EQ(queue.items(),
            (std::vector<Pair>{{0, 'e'}, {1, 'b'}, {1, 'd'}, {2, 'a'}, {2, 'c'}, {2, 'f'}}));
  EXPECT_EQ(queue.count(), 6u);
  EXPECT_EQ(queue.peek(), (Pair{0, 'e'}));
  queue.setComparator(nullptr);
  queue.enqueue({9, 'g'});
  queue.enqueue({-1, 'h'});
  EXPECT_EQ(queue.items().back(), (Pair{-1, 'h'}));
  queue.removeAll();
  EXPECT_TRUE(queue.isEmpty());
}

// Only the width-height constructor clamps negatives to 0. Construction from tz::Size keeps
// negatives. For an integer Size it truncates toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
TEST(MeasurableSize, ConstructorsLimitOnlyWidthHeightForm) {
  EXPECT_EQ(core::Size<std::int64_t>(-3, 4), core::Size<std::int64_t>(0, 4));
  const core::Size<double> kept(tz::Size{-3, 4});
  EXPECT_EQ(kept.width, -3);
  EXPECT_EQ(kept.height, 4);
  const core::Size<std::int64_t> truncated(tz::Size{2.9, -2.9});
  EXPECT_EQ(truncated.width, 2);
  EXPECT_EQ(truncated.height, -2);
  EXPECT_EQ(core::Size<float>::zero(), core::Size<float>(0, 0));
  EXPECT_EQ(core::Size<std::int64_t>(3, 5).cgSize(), (tz::Size{3, 5}));
}

// scaled and operator* multiply both sides, and a negative factor gives 0x0. fromCGFloat truncates
// toward zero, maps NaN to 0 and saturates at the integer limits.
TEST(MeasurableSize, ScalingAndProduct) {
  EXPECT_EQ(core::Size<std::int64_t>(3, 5).scaled(2), core::Size<std::int64_t>(6, 10));
  EXPECT_EQ(core::Size<std::int64_t>(3, 5) * 2, core::Size<std::int64_t>(6, 10));
  EXPECT_EQ(core::Size<double>(1.5, 2).scaled(-1), core::Size<double>(0, 0));
  EXPECT_EQ(core::Size<float>(1.5f, 2).scaled(2), core::Size<float>(3, 4));
  EXPECT_EQ(product<std::int64_t>(3, 4), 12);
  EXPECT_DOUBLE_EQ(product(1.5, 3.0), 4.5);
  EXPECT_EQ(fromCGFloat<std::int64_t>(-2.7), -2);
  EXPECT_EQ(fromCGFloat<std::int64_t>(std::nan("")), 0);
  EXPECT_EQ(fromCGFloat<std::int64_t>(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(fromCGFloat<std::int64_t>(-INFINITY), std::numeric_limits<std::int64_t>::min());
}

// Encoding writes width and height keys. Decoding keeps the numbers as given instead of clamping
// them. The hash depends on the order of the two sides.
TEST(MeasurableSize, CodingAndHashing) {
  const core::Size<std::int64_t> size(3, 5);
  const nlohmann::json json = size;
  EXPECT_EQ(json, nlohmann::json::parse(R"({"width":3,"height":5})"));
  // Decoding keeps negative numbers.
  const auto decoded =
      nlohmann::json::parse(R"({"width":-3,"height":5})").get<core::Size<std::int64_t>>();
  EXPECT_EQ(decoded.width, -3);
  using H = std::hash<core::Size<std::int64_t>>;
  EXPECT_NE(H()(core::Size<std::int64_t>(3, 5)), H()(core::Size<std::int64_t>(5, 3)));
}

}  // namespace
}  // namespace tz
