/*
 * Converts one document value to text, plus a parsed form when that text is a JSON object or
 * array.
 */
#include "services/remote_config/remote_config_value.h"

namespace tz {

RemoteConfigValue RemoteConfigValue::fromDocumentValue(const Json& value) {
  RemoteConfigValue result;
  if (value.is_string()) {
    result.stringValue = value.get<std::string>();
  } else if (!value.is_null()) {
    result.stringValue = value.dump();
  }
  // E.g. the number 3 becomes "3" with no JSON form, while the string "[1,2]" and any object both
  // gain one; "{bad" stays text only.
  if (!result.stringValue.empty() &&
      (result.stringValue.front() == '{' || result.stringValue.front() == '[')) {
    std::optional<Json> parsed = parseJsonIfValid(result.stringValue);
    if (parsed && (parsed->is_object() || parsed->is_array()))
      result.jsonValue = std::move(*parsed);
  }
  return result;
}

}  // namespace tz
