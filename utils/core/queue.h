#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tz {

// A queue that keeps itself ordered by an optional comparator (true when the
// first element goes before the second). Without one it is first in, first
// out. Adding items or setting a comparator stable-sorts all items.
template <typename T>
class Queue {
 public:
  using Comparator = std::function<bool(const T&, const T&)>;

  explicit Queue(std::vector<T> items = {}, Comparator comparator = nullptr)
      : items_(std::move(items)) {
    setComparator(std::move(comparator));
  }

  const Comparator& comparator() const { return comparator_; }
  // Re-sorts the items at once; none leaves them as they are.
  void setComparator(Comparator comparator) {
    comparator_ = std::move(comparator);
    sort();
  }

  // Front first.
  const std::vector<T>& items() const { return items_; }
  std::size_t count() const { return items_.size(); }
  bool isEmpty() const { return items_.empty(); }

  std::optional<T> peek() const {
    if (items_.empty()) return std::nullopt;
    return items_.front();
  }

  std::optional<T> dequeue() {
    if (items_.empty()) return std::nullopt;
    T front = std::move(items_.front());
    items_.erase(items_.begin());
    return front;
  }

  void enqueue(T item) { enqueue(std::vector<T>{std::move(item)}); }

  void enqueue(const std::vector<T>& items) {
    items_.insert(items_.end(), items.begin(), items.end());
    sort();
  }

  // Removes every item and releases the storage.
  void removeAll() { std::vector<T>().swap(items_); }

 private:
  void sort() {
    if (comparator_) std::stable_sort(items_.begin(), items_.end(), comparator_);
  }

  std::vector<T> items_;
  Comparator comparator_;
};

}  // namespace tz
