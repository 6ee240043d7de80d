/*
 * Implements the locked reads and the set swap of HasCancellables. store inserts through
 * modifyCancellables, so the first store on an object creates its set.
 */
#include "utils/core/has_cancellables.h"

namespace tz {

// Gives 0 both before any set exists and for an empty set; hasCancellablesContainer tells those
// two cases apart.
std::size_t HasCancellables::cancellablesCount() const {
  std::lock_guard lock(mutex_);
  return container_ ? container_->size() : 0;
}

bool HasCancellables::hasCancellablesContainer() const {
  std::lock_guard lock(mutex_);
  return container_ != nullptr;
}

void HasCancellables::setCancellables(CancellableSet cancellables) {
  auto replacement = std::make_unique<CancellableSet>(std::move(cancellables));
  {
    std::lock_guard lock(mutex_);
    std::swap(container_, replacement);
  }
  // `replacement` now holds the old set; it cancels here, outside the lock.
}

void store(AnyCancellable cancellable, HasCancellables& object) {
  object.modifyCancellables([&](CancellableSet& set) { set.insert(std::move(cancellable)); });
}

}  // namespace tz
