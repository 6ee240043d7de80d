#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "combine/publisher.h"

namespace tz {

struct Notification {
  using UserInfo = std::map<std::string, std::any>;

  std::string name;
  // The sender, compared by address only; null when none was given.
  const void* object = nullptr;
  UserInfo userInfo;

  // The user-info value under `key` when it holds a T.
  template <typename T>
  std::optional<T> info(const std::string& key) const {
    auto found = userInfo.find(key);
    if (found == userInfo.end()) return std::nullopt;
    if (const T* value = std::any_cast<T>(&found->second)) return *value;
    return std::nullopt;
  }
};

// Broadcasts named notifications within the process. Observers run
// synchronously on the posting thread, in the order they subscribed.
class NotificationCenter {
 public:
  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  static NotificationCenter& defaultCenter();

  void post(const std::string& name, Notification::UserInfo userInfo = {},
            const void* object = nullptr) const;
  void post(const Notification& notification) const;

  // The notifications named `name`; from `object` only when it is not null.
  Publisher<Notification> publisher(std::string name, const void* object = nullptr) const;

  template <typename F>
  [[nodiscard]] AnyCancellable addObserver(std::string name, F&& fn,
                                           const void* object = nullptr) const {
    return publisher(std::move(name), object).sink(std::forward<F>(fn));
  }

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace tz
