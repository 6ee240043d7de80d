#pragma once

#include <concepts>
#include <optional>
#include <string_view>

namespace tz {

// How a type kept by its raw text reads that text back. A type opts in by
// specialising it with `static std::optional<T> fromRawValue(std::string_view)`
// beside its rawValue() function.
template <typename T>
struct RawValueReader {};

// A type with a raw text for each case: rawValue() (found by argument-dependent
// lookup) gives it, RawValueReader<T>::fromRawValue the case of a text.
template <typename T>
concept RawRepresentable = requires(const T& value, std::string_view raw) {
  { rawValue(value) } -> std::convertible_to<std::string_view>;
  { RawValueReader<T>::fromRawValue(raw) } -> std::same_as<std::optional<T>>;
};

}  // namespace tz
