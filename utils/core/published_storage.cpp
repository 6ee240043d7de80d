/*
 * Implements the shared subscription table: one function-local instance created on first use, with
 * every map access made under its mutex.
 */
#include "utils/core/published_storage.h"

namespace tz {

PublishedStorageCancellables& PublishedStorageCancellables::shared() {
  static PublishedStorageCancellables instance;
  return instance;
}

void PublishedStorageCancellables::put(const std::string& key, AnyCancellable subscription) {
  AnyCancellable released;
  {
    std::lock_guard lock(mutex_);
    auto& slot = subscriptions_[key];
    released = std::move(slot);
    slot = std::move(subscription);
  }
  // `released` cancels here, outside the lock.
}

bool PublishedStorageCancellables::contains(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = subscriptions_.find(key);
  // An entry whose subscription is no longer active reads as absent here, yet count still includes
  // it.
  return it != subscriptions_.end() && it->second.isActive();
}

std::size_t PublishedStorageCancellables::count() const {
  std::lock_guard lock(mutex_);
  return subscriptions_.size();
}

}  // namespace tz
