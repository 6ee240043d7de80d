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
    return core_->value;
  }
  operator T() const { return value(); }

  void set(T newValue) {
    if (core_->willChange) core_->willChange->send();
    core_->list->send(newValue);
    std::lock_guard lock(core_->mutex);
    core_->value = std::move(newValue);
  }
  Published& operator=(T newValue) {
    set(std::move(newValue));
    return *this;
  }

  // The property's values: the current one at once, then each new value
  // before it is stored.
  Publisher<T> publisher() const { return detail::currentValuePublisher<T>(core_); }

 private:
  struct Core : detail::CurrentValueCore<T> {
    using detail::CurrentValueCore<T>::CurrentValueCore;
    std::optional<PassthroughSubject<Void>> willChange;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace tz
