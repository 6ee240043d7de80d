#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "combine/observable_object.h"
#include "combine/publisher.h"
#include "combine/subject.h"
#include "combine/subscriber_list.h"

namespace tz {

// A published property. Assigning it first announces the change through the
// owner's objectWillChange(), then passes the new value to the subscribers of
// publisher(), and only then stores it: a subscriber reading the property
// during the delivery still sees the old value. A new subscriber gets the
// current value at once. Deliveries run synchronously on the assigning thread.
// The value is kept as one shared immutable object: `shared()` hands it out
// without a copy, and it stays valid after the property changes.
template <typename T>
class Published {
 public:
  explicit Published(T initial = T{}) : core_(std::make_shared<Core>(std::move(initial))) {}
  // A property of `owner`, whose objectWillChange() announces every change.
  Published(const ObservableObject* owner, T initial)
      : core_(std::make_shared<Core>(std::move(initial))) {
    if (owner) core_->willChange = owner->objectWillChange();
  }

  Published(Published&&) noexcept = default;
  Published& operator=(Published&&) noexcept = default;
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  T value() const {
    std::lock_guard lock(core_->mutex);
    return *core_->value;
  }
  operator T() const { return value(); }
  // The current value itself, not a copy: the same object until the next
  // change.
  std::shared_ptr<const T> shared() const {
    std::lock_guard lock(core_->mutex);
    return core_->value;
  }

  void set(T newValue) {
    if (core_->willChange) core_->willChange->send();
    core_->list->send(newValue);
    auto stored = std::make_shared<const T>(std::move(newValue));
    std::lock_guard lock(core_->mutex);
    core_->value.swap(stored);
    // The old value goes after the lock, where readers no longer wait for it.
  }
  Published& operator=(T newValue) {
    set(std::move(newValue));
    return *this;
  }

  // The property's values: the current one at once, then each new value
  // before it is stored.
  Publisher<T> publisher() const { return detail::currentValuePublisher<T>(core_); }

 private:
  struct Core {
    explicit Core(T initial) : value(std::make_shared<const T>(std::move(initial))) {}
    const T& current() const { return *value; }
    std::mutex mutex;
    std::shared_ptr<const T> value;
    std::shared_ptr<detail::SubscriberList<T>> list = std::make_shared<detail::SubscriberList<T>>();
    std::optional<PassthroughSubject<Void>> willChange;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace tz
