/*
 * Provides linear lookups over fixed arrays of (case, text) pairs for the enum converters: case to
 * text, text to case, and JSON to case with errors.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/json.h"

namespace tz::detail {

// Raw-value lookups over a table of (case, text) pairs.
template <typename Enum, std::size_t N>
std::string_view rawValueIn(const std::pair<Enum, std::string_view> (&table)[N], Enum value) {
  for (const auto& [candidate, text] : table) {
    // A case missing from the table gives an empty view; when a case appears twice, the first
    // entry wins.
    if (candidate == value) return text;
  }
  return {};
}

template <typename Enum, std::size_t N>
std::optional<Enum> caseIn(const std::pair<Enum, std::string_view> (&table)[N],
                           std::string_view raw) {
  for (const auto& [value, text] : table) {
    if (text == raw) return value;
  }
  return std::nullopt;
}

template <typename Enum, std::size_t N>
Enum decodeCaseIn(const std::pair<Enum, std::string_view> (&table)[N], const Json& json,
                  std::string_view what) {
  if (!json.is_string()) throwJsonDecodingError(std::string(what) + " must be a string");
  // Matching is exact and case-sensitive, so "Chat" does not find "chat".
  auto value = caseIn(table, json.get_ref<const std::string&>());
  if (!value) throwJsonDecodingError("unknown " + std::string(what));
  return *value;
}

}  // namespace tz::detail
