#pragma once

#include <functional>
#include <optional>

#include "dispatch/task.h"

namespace tz {

// A store of one value per key whose operations run one at a time, in the
// order they are called, off the main queue. Completions run on the main queue.
template <typename Key, typename Value>
class StorageActor {
 public:
  using ReadCompletion = std::function<void(std::optional<Value>)>;
  using WriteCompletion = std::function<void()>;

  virtual ~StorageActor() = default;

  // The stored value, or nothing, handed to `completion`.
  virtual Task read(Key key, ReadCompletion completion) = 0;
  // A value replaces what is stored; nothing removes it. `completion` (may be
  // empty) runs once the write is done.
  virtual Task write(std::optional<Value> value, Key key, WriteCompletion completion = {}) = 0;
};

}  // namespace tz
