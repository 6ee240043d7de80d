#pragma once

#include "combine/publisher.h"

namespace tz {

// A publisher that hands each new subscriber `value` once, at once.
template <typename T>
Publisher<T> Just(T value) {
  return Publisher<T>([value](typename Publisher<T>::Receiver receive) {
    receive(value);
    return AnyCancellable();
  });
}

// A publisher that never sends anything.
template <typename T>
Publisher<T> Empty() {
  return Publisher<T>([](typename Publisher<T>::Receiver) { return AnyCancellable(); });
}

}  // namespace tz
