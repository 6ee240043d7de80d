#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/json.h"

namespace tz::json_fields {

// Strict readers of one key of a JSON object, for values that must be read
// whole or not at all. Each throws tz::Error for a missing required key or a
// value of the wrong JSON type; an optional key reads as nothing when it is
// missing or null.

const Json& object(const Json& json, std::string_view what);
const Json& required(const Json& object, const char* key);
const Json* optional(const Json& object, const char* key);
std::string requiredString(const Json& object, const char* key);
std::optional<std::string> optionalString(const Json& object, const char* key);

// Decodes a value with its from_json, turning a library exception into tz::Error.
template <typename T>
T decode(const Json& json) {
  try {
    return json.get<T>();
  } catch (const nlohmann::json::exception& error) {
    throwJsonDecodingError(error.what());
  }
}

}  // namespace tz::json_fields
