#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "foundation/data.h"
#include "foundation/date.h"
#include "foundation/uuid.h"

namespace tz {

using Json = nlohmann::json;

// Dates are coded as a number: seconds since 2001-01-01 00:00 UTC.
void to_json(Json& json, const Date& date);
void from_json(const Json& json, Date& date);

// UUIDs are coded as their upper-case text; lower case is read too.
void to_json(Json& json, const UUID& uuid);
void from_json(const Json& json, UUID& uuid);

// Data is a std::vector, so it cannot take part in argument-dependent lookup;
// code it explicitly as base64 text with these two.
Json dataToJson(const Data& data);
// Throws tz::Error when the value is not base64 text.
Data dataFromJson(const Json& json);

// Arrays and objects nested deeper than this are refused in outside JSON.
inline constexpr std::size_t kMaxJsonDepth = 256;

// The deepest nesting of arrays and objects in JSON text, found by one pass
// over the text without recursion; counting stops once `limit` is passed.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Parses JSON text; throws tz::Error (domain "Foundation.JSON") on bad input,
// including text nested deeper than `maxDepth`, which is refused before it is
// parsed. A file that wraps outside JSON in an envelope of its own reads it
// with kMaxJsonDepth plus the envelope's levels.
Json parseJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);
Json parseJson(const Data& data, std::size_t maxDepth = kMaxJsonDepth);
// The same, with nothing in place of the error.
std::optional<Json> parseJsonIfValid(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);
std::optional<Json> parseJsonIfValid(const Data& data, std::size_t maxDepth = kMaxJsonDepth);
// Compact JSON text of a value as bytes, with "/" written as "\/" (readers
// take both forms). Throws for text that is not valid UTF-8.
Data jsonData(const Json& json);

// The error thrown for a value of the wrong shape while decoding.
[[noreturn]] void throwJsonDecodingError(std::string_view detail);

}  // namespace tz

// std::optional: nothing is coded as null, and null (or a missing value read
// through value()/contains()) decodes as nothing.
template <typename T>
struct nlohmann::adl_serializer<std::optional<T>> {
  static void to_json(json& j, const std::optional<T>& value) {
    if (value) {
      j = *value;
    } else {
      j = nullptr;
    }
  }
  static void from_json(const json& j, std::optional<T>& value) {
    if (j.is_null()) {
      value.reset();
    } else {
      value = j.get<T>();
    }
  }
};
