#pragma once

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/data.h"

namespace tz {

// The description of a value for diagnostic text: text as it is, Booleans
// as true/false, other values as a stream writes them.
template <typename T>
std::string describeValue(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}

// The value's description, or "nil" when empty.
template <typename T>
std::string optionalDescription(const std::optional<T>& value) {
  return value ? describeValue(*value) : "nil";
}

// A line feed and the pretty-printed JSON (an array or an object at the top,
// keys in their order), or "Invalid JSON data".
std::string jsonDescription(const Data& json);
std::string jsonDescription(std::string_view json);

// "<url> | <method> | Headers: <headers>", each absent part reading "nil";
// headers are written as ["Name": "value", ...].
std::string requestDescription(const std::optional<std::string>& url,
                               const std::optional<std::string>& method,
                               const std::optional<std::map<std::string, std::string>>& headers);

// A dictionary of texts as ["key": "value", ...], [:] when empty.
std::string dictionaryDescription(const std::map<std::string, std::string>& dictionary);

}  // namespace tz
