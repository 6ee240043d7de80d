#pragma once

#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/json.h"

namespace tz {

// Raw-value lookups over a table of (case, text) pairs: a C array or a
// std::array of std::pair<Enum, std::string_view>, one row per case.
template <typename Table>
using RawValueCase = typename std::ranges::range_value_t<const Table>::first_type;

// The text of `value`; empty when the table has no row for it.
template <typename Table>
std::string_view rawValueIn(const Table& table, RawValueCase<Table> value) {
  for (const auto& [candidate, text] : table) {
    if (candidate == value) return text;
  }
  return {};
}

// The case whose text is exactly `raw`; nothing for any other text.
template <typename Table>
std::optional<RawValueCase<Table>> caseIn(const Table& table, std::string_view raw) {
  for (const auto& [value, text] : table) {
    if (text == raw) return value;
  }
  return std::nullopt;
}

// The case a JSON string names; throws a decoding error naming `what` for
// anything that is not a string or not in the table.
template <typename Table>
RawValueCase<Table> decodeCaseIn(const Table& table, const Json& json, std::string_view what) {
  if (!json.is_string()) throwJsonDecodingError(std::string(what) + " must be a string");
  auto value = caseIn(table, json.get_ref<const std::string&>());
  if (!value) throwJsonDecodingError("unknown " + std::string(what));
  return *value;
}

}  // namespace tz
