#pragma once

#include <mutex>
#include <utility>
#include <vector>

namespace tz {

// A list that any thread may append to, read whole or empty; each call takes
// the list's lock.
template <typename T>
class LockedList {
 public:
  void append(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  std::vector<T> items() const {
    std::lock_guard lock(mutex_);
    return items_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

}  // namespace tz
