#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "combine/cancellable.h"

namespace tz::detail {

// The receivers of one source. Delivery runs on the sending thread without
// holding the lock, over a snapshot, so a receiver may subscribe, cancel
// (itself or others) or send again while it runs; a receiver cancelled during
// a delivery gets no further values.
template <typename T>
class SubscriberList : public std::enable_shared_from_this<SubscriberList<T>> {
 public:
  struct Entry {
    explicit Entry(std::function<void(const T&)> fn) : receive(std::move(fn)) {}
    std::function<void(const T&)> receive;
    std::atomic<bool> active{true};
  };

  std::shared_ptr<Entry> add(std::function<void(const T&)> receive) {
    auto entry = std::make_shared<Entry>(std::move(receive));
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return entry;
  }

  // A cancellable that removes `entry`; harmless once this list is gone.
  AnyCancellable cancellableFor(const std::shared_ptr<Entry>& entry) {
    std::weak_ptr<SubscriberList> weakList = this->shared_from_this();
    std::weak_ptr<Entry> weakEntry = entry;
    return AnyCancellable([weakList, weakEntry] {
      auto entry = weakEntry.lock();
      if (!entry) return;
      entry->active = false;
      if (auto list = weakList.lock()) list->remove(entry);
    });
  }

  void send(const T& value) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = entries_;
    }
    for (const auto& entry : snapshot) {
      if (entry->active) entry->receive(value);
    }
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  void remove(const std::shared_ptr<Entry>& entry) {
    std::shared_ptr<Entry> released;  // destroyed after the lock is left
    std::lock_guard lock(mutex_);
    auto found = std::find(entries_.begin(), entries_.end(), entry);
    if (found != entries_.end()) {
      released = std::move(*found);
      entries_.erase(found);
    }
  }

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace tz::detail
