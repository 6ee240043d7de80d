#pragma once

#include <functional>
#include <memory>

#include "combine/just.h"
#include "combine/publisher.h"

namespace tz {

// The app's view of a remote configuration decoded into a settings type T.
template <typename T>
struct RemoteSettingsClient {
  // The current settings.
  std::function<T()> value;
  // Starts fetching; called once, on the main queue.
  std::function<void()> setup;
  // The current settings and every later value, delivered on the main queue
  // (asynchronously, also the current one).
  std::function<Publisher<T>()> asPublisher;

  // One field of the current settings.
  template <typename Field>
  Field get(Field T::*field) const {
    return value().*field;
  }

  // Fixed settings: `setup` does nothing, the publisher sends the value once.
  static RemoteSettingsClient constant(T fixed) {
    return RemoteSettingsClient{
        [fixed] { return fixed; },
        [] {},
        [fixed] { return Just(fixed).receiveOnMain(); },
    };
  }

  // The live form over the remote configuration; see firebase_remote_service.h.
  static RemoteSettingsClient firebase(T defaults);
};

}  // namespace tz
