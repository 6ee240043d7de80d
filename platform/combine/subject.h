#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "combine/publisher.h"
#include "combine/subscriber_list.h"

namespace tz {

namespace detail {

// A current value and its receivers, shared by the copies of its owner.
template <typename T>
struct CurrentValueCore {
  explicit CurrentValueCore(T initial) : value(std::move(initial)) {}
  const T& current() const { return value; }
  std::mutex mutex;
  T value;
  std::shared_ptr<SubscriberList<T>> list = std::make_shared<SubscriberList<T>>();
};

// The publisher of a holder of a current value (a core with `mutex`,
// `current()` and a subscriber `list`): a new receiver gets the current value at once,
// read under the same lock that subscribes it, so it misses no later value.
template <typename T, typename Core>
Publisher<T> currentValuePublisher(std::shared_ptr<Core> core) {
  return Publisher<T>([core](typename Publisher<T>::Receiver receive) {
    std::optional<T> current;
    std::shared_ptr<typename detail::SubscriberList<T>::Entry> entry;
    {
      std::lock_guard lock(core->mutex);
      current = core->current();
      entry = core->list->add(receive);
    }
    AnyCancellable cancellable = core->list->cancellableFor(entry);
    receive(*current);
    return cancellable;
  });
}

}  // namespace detail

// Sends each value to the receivers subscribed at that moment. Copies share
// the same subject. Sending is thread-safe; values from one thread arrive in
// order, on that thread.
template <typename T>
class PassthroughSubject {
 public:
  PassthroughSubject() : list_(std::make_shared<detail::SubscriberList<T>>()) {}

  void send(const T& value) const { list_->send(value); }
  void send() const requires std::is_same_v<T, Void> { list_->send(Void{}); }

  Publisher<T> publisher() const {
    auto list = list_;
    return Publisher<T>([list](typename Publisher<T>::Receiver receive) {
      return list->cancellableFor(list->add(std::move(receive)));
    });
  }

  template <typename F>
  [[nodiscard]] AnyCancellable sink(F&& fn) const {
    return publisher().sink(std::forward<F>(fn));
  }

  std::size_t subscriberCount() const { return list_->count(); }

 private:
  std::shared_ptr<detail::SubscriberList<T>> list_;
};

// Holds a current value; a new receiver gets it at once, and send() stores a
// value before passing it on. Copies share the same subject.
template <typename T>
class CurrentValueSubject {
 public:
  explicit CurrentValueSubject(T initial) : core_(std::make_shared<Core>(std::move(initial))) {}

  T value() const {
    std::lock_guard lock(core_->mutex);
    return core_->value;
  }

  void send(T value) const {
    {
      std::lock_guard lock(core_->mutex);
      core_->value = value;
    }
    core_->list->send(value);
  }

  Publisher<T> publisher() const { return detail::currentValuePublisher<T>(core_); }

  template <typename F>
  [[nodiscard]] AnyCancellable sink(F&& fn) const {
    return publisher().sink(std::forward<F>(fn));
  }

  std::size_t subscriberCount() const { return core_->list->count(); }

 private:
  using Core = detail::CurrentValueCore<T>;
  std::shared_ptr<Core> core_;
};

}  // namespace tz
