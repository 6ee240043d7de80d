/*
 * Implements a move-only subscription handle and a keyed set of handles. A handle runs its cancel
 * function at most once: on cancel(), when it is overwritten, or when it is destroyed. The set
 * keys each handle by an increasing counter, so it can cancel one handle or all of them.
 */
#include "combine/cancellable.h"

namespace tz {

AnyCancellable& AnyCancellable::operator=(AnyCancellable&& other) noexcept {
  if (this != &other) {
    cancel();
    cancel_ = std::move(other.cancel_);
    other.cancel_ = nullptr;
  }
  return *this;
}

void AnyCancellable::cancel() {
  if (!cancel_) return;
  // The function is moved out and the member cleared before the call, so a cancel function that
  // reaches this handle again finds it empty.
  auto cancel = std::move(cancel_);
  cancel_ = nullptr;
  cancel();
}

void AnyCancellable::store(std::vector<AnyCancellable>& list) && {
  list.push_back(std::move(*this));
}

void AnyCancellable::store(CancellableSet& set) && { set.insert(std::move(*this)); }

CancellableSet& CancellableSet::operator=(CancellableSet&& other) noexcept {
  if (this != &other) {
    clear();
    items_ = std::move(other.items_);
    nextKey_ = other.nextKey_;
    other.items_.clear();
  }
  return *this;
}

std::size_t CancellableSet::insert(AnyCancellable cancellable) {
  const std::size_t key = nextKey_++;
  items_.emplace(key, std::move(cancellable));
  return key;
}

bool CancellableSet::erase(std::size_t key) {
  auto found = items_.find(key);
  if (found == items_.end()) return false;
  AnyCancellable removed = std::move(found->second);
  items_.erase(found);
  return true;  // `removed` cancels here, after the set is consistent again
}

void CancellableSet::clear() {
  // Cancel outside the container: a cancellation may touch this set again.
  auto items = std::move(items_);
  items_.clear();
  items.clear();
}

}  // namespace tz
