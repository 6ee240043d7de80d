/*
 * Converts property-list values to and from a tagged JSON form, in which each value becomes an
 * object with a "type" tag and a "value", so kinds that plain JSON would merge (integer and
 * double, data and string, date and number) stay apart. taggedJson and
 * propertyListValueFromTaggedJson both recurse through arrays and dictionaries, and
 * taggedJsonDepth measures the nesting taggedJson would produce without descending past a given
 * limit.
 */
#include "foundation/property_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tz {
namespace {

// Joins several lambdas into one visitor, so std::visit calls the lambda whose parameter matches
// the alternative the value holds.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

Json taggedJson(const PropertyListValue& value) {
  return std::visit(
      Overloaded{
          [](const std::string& v) {
            return Json{{"type", "string"}, {"value", v}};
          },
          [](bool v) {
            return Json{{"type", "bool"}, {"value", v}};
          },
          [](std::int64_t v) {
            return Json{{"type", "integer"}, {"value", v}};
          },
          [](double v) {
            // JSON has no NaN or infinity; keep them as text.
            if (std::isnan(v)) return Json{{"type", "double"}, {"value", "nan"}};
            if (std::isinf(v)) return Json{{"type", "double"}, {"value", v > 0 ? "inf" : "-inf"}};
            return Json{{"type", "double"}, {"value", v}};
          },
          [](const Data& v) {
            return Json{{"type", "data"}, {"value", base64Encode(v)}};
          },
          [](const Date& v) {
            return Json{{"type", "date"}, {"value", v.timeIntervalSinceReferenceDate()}};
          },
          [](const PropertyListArray& v) {
            Json items = Json::array();
            for (const auto& item : v) items.push_back(taggedJson(item));
            return Json{{"type", "array"}, {"value", std::move(items)}};
          },
          [](const PropertyListDictionary& v) {
            Json items = Json::object();
            for (const auto& [key, item] : v) items[key] = taggedJson(item);
            return Json{{"type", "dictionary"}, {"value", std::move(items)}};
          },
      },
      value.storage);
}

// A non-container gives 1 at once. For example, an array holding an array holding one string
// measures 1 for the string, 2 + 1 = 3 for the inner array and 2 + 3 = 5 for the outer one.
std::size_t taggedJsonDepth(const PropertyListValue& value, std::size_t limit) {
  // A container is a tagged object around an array or object of its items.
  constexpr std::size_t kContainerLevels = 2;
  const auto* array = value.get<PropertyListArray>();
  const auto* dictionary = value.get<PropertyListDictionary>();
  if (!array && !dictionary) return 1;
  std::size_t deepest = kContainerLevels;
  if (limit < kContainerLevels) return deepest;
  // Each item is measured against the limit minus the two levels this container adds, and the scan
  // stops at the first item that pushes the total past the limit; with limit 3, an array holding
  // an array has its inner one cut off at 2, so the total is 2 + 2 = 4 and the scan ends there.
  auto deeper = [&](const PropertyListValue& item) {
    deepest = std::max(deepest, kContainerLevels + taggedJsonDepth(item, limit - kContainerLevels));
    return deepest > limit;
  };
  if (array) {
    for (const auto& item : *array) {
      if (deeper(item)) break;
    }
  } else {
    for (const auto& [key, item] : *dictionary) {
      if (deeper(item)) break;
    }
  }
  return deepest;
}

PropertyListValue propertyListValueFromTaggedJson(const Json& json) {
  if (!json.is_object() || !json.contains("type") || !json.contains("value") ||
      !json["type"].is_string()) {
    throwJsonDecodingError("Expected a tagged property-list value.");
  }
  const std::string& type = json["type"].get_ref<const std::string&>();
  const Json& value = json["value"];
  if (type == "string" && value.is_string()) return value.get<std::string>();
  if (type == "bool" && value.is_boolean()) return value.get<bool>();
  // Only an integer JSON number is accepted here, so 1.5 tagged "integer" ends in the error below.
  if (type == "integer" && value.is_number_integer()) return value.get<std::int64_t>();
  if (type == "double") {
    if (value.is_number()) return value.get<double>();
    if (value == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (value == "inf") return std::numeric_limits<double>::infinity();
    if (value == "-inf") return -std::numeric_limits<double>::infinity();
  }
  if (type == "data" && value.is_string()) {
    // Text that is not valid base64 falls through to the error below rather than giving empty
    // data.
    if (auto data = base64Decode(value.get_ref<const std::string&>())) return std::move(*data);
  }
  if (type == "date" && value.is_number()) return Date::fromReferenceDate(value.get<double>());
  if (type == "array" && value.is_array()) {
    PropertyListArray items;
    for (const auto& item : value) items.push_back(propertyListValueFromTaggedJson(item));
    return items;
  }
  if (type == "dictionary" && value.is_object()) {
    PropertyListDictionary items;
    for (const auto& [key, item] : value.items()) {
      items.emplace(key, propertyListValueFromTaggedJson(item));
    }
    return items;
  }
  // Reached for an unknown tag and for a known tag whose value has the wrong JSON kind.
  throwJsonDecodingError("Bad property-list value of type \u201c" + type + "\u201d.");
}

}  // namespace tz
