#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tz {

class CancellableSet;

// Owns one subscription: cancels it when cancel() is called or when it is
// destroyed. Move-only.
class AnyCancellable {
 public:
  AnyCancellable() = default;
  explicit AnyCancellable(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  AnyCancellable(AnyCancellable&& other) noexcept : cancel_(std::move(other.cancel_)) {
    other.cancel_ = nullptr;
  }
  AnyCancellable& operator=(AnyCancellable&& other) noexcept;
  AnyCancellable(const AnyCancellable&) = delete;
  AnyCancellable& operator=(const AnyCancellable&) = delete;
  ~AnyCancellable() { cancel(); }

  // Cancels once; later calls do nothing.
  void cancel();
  // True while it still holds a subscription to cancel.
  bool isActive() const { return static_cast<bool>(cancel_); }

  void store(std::vector<AnyCancellable>& list) &&;
  void store(CancellableSet& set) &&;

 private:
  std::function<void()> cancel_;
};

// A bag of subscriptions that cancels them all when cleared or destroyed.
class CancellableSet {
 public:
  CancellableSet() = default;
  CancellableSet(CancellableSet&&) noexcept = default;
  CancellableSet& operator=(CancellableSet&& other) noexcept;
  CancellableSet(const CancellableSet&) = delete;
  CancellableSet& operator=(const CancellableSet&) = delete;
  ~CancellableSet() { clear(); }

  // Adds a subscription and returns a key that can remove it again.
  std::size_t insert(AnyCancellable cancellable);
  // Cancels and removes the subscription under `key`; false when absent.
  bool erase(std::size_t key);
  void clear();
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

 private:
  std::unordered_map<std::size_t, AnyCancellable> items_;
  std::size_t nextKey_ = 0;
};

}  // namespace tz
