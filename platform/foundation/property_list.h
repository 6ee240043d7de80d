#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/data.h"
#include "foundation/date.h"
#include "foundation/json.h"

namespace tz {

struct PropertyListValue;
using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue>;

// One value of the kinds user defaults and info dictionaries hold: text,
// Boolean, integer, double, data, date, array or dictionary.
struct PropertyListValue {
  using Storage = std::variant<std::string, bool, std::int64_t, double, Data, Date,
                               PropertyListArray, PropertyListDictionary>;

  PropertyListValue() : storage(std::string()) {}
  PropertyListValue(std::string value) : storage(std::move(value)) {}
  PropertyListValue(const char* value) : storage(std::string(value)) {}
  PropertyListValue(bool value) : storage(value) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) PropertyListValue(T value)
      : storage(static_cast<std::int64_t>(value)) {}
  PropertyListValue(double value) : storage(value) {}
  PropertyListValue(float value) : storage(static_cast<double>(value)) {}
  PropertyListValue(Data value) : storage(std::move(value)) {}
  PropertyListValue(Date value) : storage(value) {}
  PropertyListValue(PropertyListArray value) : storage(std::move(value)) {}
  PropertyListValue(PropertyListDictionary value) : storage(std::move(value)) {}

  // The value when it holds exactly T, else nullptr.
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&storage);
  }
  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(storage);
  }

  friend bool operator==(const PropertyListValue&, const PropertyListValue&) = default;

  Storage storage;
};

// Tagged JSON form that keeps every kind apart (data and dates included):
// {"type": "string"|"bool"|"integer"|"double"|"data"|"date"|"array"|"dictionary",
//  "value": ...}. Data is base64, a date seconds since 2001-01-01 UTC.
Json taggedJson(const PropertyListValue& value);
// How deeply taggedJson(value) nests arrays and objects (a plain value is 1,
// a container 2 more than its deepest item); counting stops once `limit` is
// passed, so the recursion never goes deeper than the limit.
std::size_t taggedJsonDepth(const PropertyListValue& value, std::size_t limit);
// Throws tz::Error on anything that is not a well-formed tagged value.
PropertyListValue propertyListValueFromTaggedJson(const Json& json);

}  // namespace tz
