#pragma once

#include <optional>

#include "foundation/data.h"
#include "foundation/error.h"
#include "foundation/json.h"

namespace tz {

// The error thrown when a value cannot be coded as JSON.
[[noreturn]] void throwJsonEncodingError(const std::exception& cause);

// The value as JSON data; a value that cannot be coded throws tz::Error.
template <typename T>
Data encodeJSON(const T& value) {
  try {
    const Json json = value;
    return jsonData(json);
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throwJsonEncodingError(e);
  }
}

// The value of type T read from JSON data; bad data throws tz::Error.
template <typename T>
T decodeJSON(const Data& data) {
  const Json json = parseJson(data);
  try {
    return json.get<T>();
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    throwJsonDecodingError(e.what());
  }
}

// encodeJSON, with nothing in place of an error.
template <typename T>
std::optional<Data> encodeJSONOrNil(const T& value) {
  try {
    return encodeJSON(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// decodeJSON as an optional T, so the JSON literal null also gives nothing;
// nothing in place of an error.
template <typename T>
std::optional<T> decodeJSONOrNil(const Data& data) {
  try {
    return decodeJSON<std::optional<T>>(data);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tz
