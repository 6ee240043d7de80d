/*
 * Implements the strict key readers. Every failure goes through throwJsonDecodingError with a
 * message that names the key or the described value.
 */
#include "chat/model/json_fields.h"

namespace tz::json_fields {

const Json& object(const Json& json, std::string_view what) {
  if (!json.is_object())
    throwJsonDecodingError("Expected an object for " + std::string(what) + ".");
  return json;
}

const Json& required(const Json& object, const char* key) {
  // The caller passes an object, in this code checked first with object().
  auto found = object.find(key);
  if (found == object.end())
    throwJsonDecodingError("No value for key \"" + std::string(key) + "\".");
  return *found;
}

const Json* optional(const Json& object, const char* key) {
  auto found = object.find(key);
  // An explicit null reads the same as a missing key.
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string requiredString(const Json& object, const char* key) {
  const Json& value = required(object, key);
  if (!value.is_string())
    throwJsonDecodingError("Expected a string for \"" + std::string(key) + "\".");
  return value.get<std::string>();
}

std::optional<std::string> optionalString(const Json& object, const char* key) {
  const Json* value = optional(object, key);
  if (!value) return std::nullopt;
  // Missing or null gives nothing, but a present value of another type throws.
  if (!value->is_string())
    throwJsonDecodingError("Expected a string for \"" + std::string(key) + "\".");
  return value->get<std::string>();
}

}  // namespace tz::json_fields
