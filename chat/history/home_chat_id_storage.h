#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/user_defaults.h"

namespace tz {

// The home chat's id kept as text in the user defaults. Only a chat id is
// read back: text that is not a UUID, or a value of another kind, reads as no
// id. Storing no id removes the key.
struct HomeChatIdStorage {
  std::shared_ptr<UserDefaults> defaults;

  std::optional<std::optional<std::string>> value(const std::string& key) const;
  void setValue(const std::optional<std::string>& id, const std::string& key) const;
};

}  // namespace tz
