#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "combine/cancellable.h"
#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"

namespace tz {

// The value of publishers that only announce that something happened.
struct Void {
  friend bool operator==(Void, Void) { return true; }
};

template <typename T>
class Publisher;

namespace detail {

template <typename T>
struct IsPublisher : std::false_type {};
template <typename T>
struct IsPublisher<Publisher<T>> : std::true_type {};

template <typename T, typename F>
std::function<void(const T&)> makeReceiver(F&& fn) {
  if constexpr (std::is_invocable_v<F&, const T&>) {
    return std::function<void(const T&)>(std::forward<F>(fn));
  } else {
    static_assert(std::is_invocable_v<F&>, "a receiver takes the value or nothing");
    return [fn = std::forward<F>(fn)](const T&) mutable { fn(); };
  }
}

}  // namespace detail

// A type-erased stream of values that never fails. Subscribing calls the
// source's subscribe function; the returned AnyCancellable ends the
// subscription. Values arrive on the sending thread unless receiveOnMain() is
// used. Copies share the same source.
template <typename T>
class Publisher {
 public:
  using Output = T;
  using Receiver = std::function<void(const T&)>;
  using SubscribeFn = std::function<AnyCancellable(Receiver)>;

  explicit Publisher(SubscribeFn subscribe)
      : subscribe_(std::make_shared<const SubscribeFn>(std::move(subscribe))) {}

  // `fn` takes the value (or nothing) and runs for every value.
  template <typename F>
  [[nodiscard]] AnyCancellable sink(F&& fn) const {
    return (*subscribe_)(detail::makeReceiver<T>(std::forward<F>(fn)));
  }

  template <typename F>
  auto map(F fn) const -> Publisher<std::decay_t<std::invoke_result_t<F&, const T&>>> {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    auto upstream = subscribe_;
    return Publisher<U>([upstream, fn](typename Publisher<U>::Receiver receive) {
      return (*upstream)([fn, receive](const T& value) mutable { receive(fn(value)); });
    });
  }

  // Passes the contained values of `fn`'s optional results, dropping empty ones.
  template <typename F>
  auto compactMap(F fn) const
      -> Publisher<typename std::decay_t<std::invoke_result_t<F&, const T&>>::value_type> {
    using U = typename std::decay_t<std::invoke_result_t<F&, const T&>>::value_type;
    auto upstream = subscribe_;
    return Publisher<U>([upstream, fn](typename Publisher<U>::Receiver receive) {
      return (*upstream)([fn, receive](const T& value) mutable {
        if (auto result = fn(value)) receive(*result);
      });
    });
  }

  template <typename F>
  Publisher filter(F predicate) const {
    auto upstream = subscribe_;
    return Publisher([upstream, predicate](Receiver receive) {
      return (*upstream)([predicate, receive](const T& value) mutable {
        if (predicate(value)) receive(value);
      });
    });
  }

  // Drops a value equal to the one passed before it (per subscription).
  Publisher removeDuplicates() const requires std::equality_comparable<T> {
    return removeDuplicates([](const T& a, const T& b) { return a == b; });
  }

  template <typename Equal>
  Publisher removeDuplicates(Equal equal) const {
    auto upstream = subscribe_;
    return Publisher([upstream, equal](Receiver receive) {
      struct Last {
        std::mutex mutex;
        std::optional<T> value;
      };
      auto last = std::make_shared<Last>();
      return (*upstream)([equal, receive, last](const T& value) mutable {
        {
          std::lock_guard lock(last->mutex);
          if (last->value && equal(*last->value, value)) return;
          last->value = value;
        }
        receive(value);
      });
    });
  }

  // Skips the first `count` values (per subscription).
  Publisher dropFirst(std::size_t count = 1) const {
    auto upstream = subscribe_;
    return Publisher([upstream, count](Receiver receive) {
      auto seen = std::make_shared<std::atomic<std::size_t>>(0);
      return (*upstream)([count, receive, seen](const T& value) {
        if (seen->fetch_add(1) >= count) receive(value);
      });
    });
  }

  // Delivers every value later, through MainQueue::async, also when sent on
  // the main queue. Nothing is delivered after the subscription is cancelled.
  Publisher receiveOnMain() const {
    auto upstream = subscribe_;
    return Publisher([upstream](Receiver receive) {
      auto lifetime = std::make_shared<WeakFactory>();
      AnyCancellable inner = (*upstream)([deliver = lifetime->guard(receive)](const T& value) {
        MainQueue::shared().async([deliver, value]() mutable { deliver(value); });
      });
      auto innerHolder = std::make_shared<AnyCancellable>(std::move(inner));
      return AnyCancellable([lifetime, innerHolder] {
        lifetime->invalidate();
        innerHolder->cancel();
      });
    });
  }

  // Forwards the values of this publisher and of `other`.
  Publisher merge(const Publisher& other) const {
    auto first = subscribe_;
    auto second = other.subscribe_;
    return Publisher([first, second](Receiver receive) {
      auto a = std::make_shared<AnyCancellable>((*first)(receive));
      auto b = std::make_shared<AnyCancellable>((*second)(receive));
      return AnyCancellable([a, b] {
        a->cancel();
        b->cancel();
      });
    });
  }

  Publisher<Void> toVoid() const {
    return map([](const T&) { return Void{}; });
  }

  Publisher eraseToAnyPublisher() const { return *this; }

 private:
  template <typename>
  friend class Publisher;
  std::shared_ptr<const SubscribeFn> subscribe_;
};

}  // namespace tz
