#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

#include "combine/cancellable.h"

namespace tz {

// A base for objects that keep their subscriptions for as long as they live.
// The set is made on the first write; reading a fresh object attaches
// nothing. Every access takes the object's own recursive lock, so a caller
// already holding it may come back in. Subscriptions replaced or released
// are cancelled outside the lock.
class HasCancellables {
 public:
  HasCancellables() = default;
  HasCancellables(const HasCancellables&) = delete;
  HasCancellables& operator=(const HasCancellables&) = delete;
  virtual ~HasCancellables() = default;

  // How many subscriptions the object keeps.
  std::size_t cancellablesCount() const;
  // True once a set has been attached.
  bool hasCancellablesContainer() const;

  // Replaces the object's set; the old one is released, cancelling its
  // subscriptions.
  void setCancellables(CancellableSet cancellables);

  // Edits the set in place under the object's lock.
  template <typename Edit>
  void modifyCancellables(Edit&& edit) {
    std::lock_guard lock(mutex_);
    if (!container_) container_ = std::make_unique<CancellableSet>();
    std::forward<Edit>(edit)(*container_);
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::unique_ptr<CancellableSet> container_;
};

// Keeps `cancellable` in the object's set.
void store(AnyCancellable cancellable, HasCancellables& object);

}  // namespace tz
