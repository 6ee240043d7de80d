#pragma once

#include <optional>
#include <string>

#include "foundation/json.h"

namespace tz {

// One value of the remote configuration: its text, and its JSON form when the
// text is a JSON object or array.
struct RemoteConfigValue {
  std::string stringValue;
  std::optional<Json> jsonValue;

  // The value under one key of the fetched document: a string as it is, null
  // as "", anything else as its compact JSON text.
  static RemoteConfigValue fromDocumentValue(const Json& value);

  friend bool operator==(const RemoteConfigValue&, const RemoteConfigValue&) = default;
};

}  // namespace tz
