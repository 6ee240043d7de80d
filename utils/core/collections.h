#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <vector>

namespace tz {

// The element at index, or nothing when the index lies outside.
template <typename Collection>
auto elementAt(const Collection& collection, std::ptrdiff_t index)
    -> std::optional<std::ranges::range_value_t<Collection>> {
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(std::ranges::size(collection))) {
    return std::nullopt;
  }
  return *std::next(std::ranges::begin(collection), index);
}

// Runs body on every element in place, in order; an exception stops the
// walk and passes on, earlier changes stay.
template <typename T, typename Body>
void mutateEach(std::vector<T>& items, Body&& body) {
  for (std::size_t i = 0; i < items.size(); ++i) body(items[i]);
}

// A new vector sorted by comparing the key of each element (a member
// pointer or any projection) with `compare`.
template <std::ranges::input_range R, typename Key, typename Compare>
requires std::invocable<Key&, std::ranges::range_reference_t<R>>
auto sortedByKeyPath(const R& range, Key key, Compare compare) {
  std::vector<std::ranges::range_value_t<R>> result(std::ranges::begin(range),
                                                    std::ranges::end(range));
  std::stable_sort(result.begin(), result.end(), [&](const auto& a, const auto& b) {
    return compare(std::invoke(key, a), std::invoke(key, b));
  });
  return result;
}

// Ascending sorts with less-than, otherwise with greater-than.
template <std::ranges::input_range R, typename Key>
requires std::invocable<Key&, std::ranges::range_reference_t<R>>
auto sortedByKeyPath(const R& range, Key key, bool ascending = true) {
  return sortedByKeyPath(
      range, key, [ascending](const auto& a, const auto& b) { return ascending ? a < b : b < a; });
}

// The element with the greatest key, the first of equal ones; nothing when empty.
template <std::ranges::input_range R, typename Key>
auto maxByKeyPath(const R& range, Key key) -> std::optional<std::ranges::range_value_t<R>> {
  std::optional<std::ranges::range_value_t<R>> best;
  for (const auto& element : range) {
    if (!best || std::invoke(key, *best) < std::invoke(key, element)) best = element;
  }
  return best;
}

// The element with the smallest key, the first of equal ones; nothing when empty.
template <std::ranges::input_range R, typename Key>
auto minByKeyPath(const R& range, Key key) -> std::optional<std::ranges::range_value_t<R>> {
  std::optional<std::ranges::range_value_t<R>> best;
  for (const auto& element : range) {
    if (!best || std::invoke(key, element) < std::invoke(key, *best)) best = element;
  }
  return best;
}

// The elements copied into a vector.
template <std::ranges::input_range R>
auto array(const R& range) {
  return std::vector<std::ranges::range_value_t<R>>(std::ranges::begin(range),
                                                    std::ranges::end(range));
}

// Replaces the first element with the same id in place, else appends.
// The id is read with `id` (a member pointer or projection).
template <typename T, typename Id>
void upsert(std::vector<T>& items, const T& element, Id id) {
  const auto& wanted = std::invoke(id, element);
  for (auto& item : items) {
    if (std::invoke(id, item) == wanted) {
      item = element;
      return;
    }
  }
  items.push_back(element);
}

// For element types with an `id` member.
template <typename T>
requires requires(const T& t) { t.id == t.id; }
void upsert(std::vector<T>& items, const T& element) { upsert(items, element, &T::id); }

}  // namespace tz
