#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tz {

// Optionals of any type: `isNil` tells a stored nothing from a value.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
concept AnyOptional = IsOptional<std::remove_cvref_t<T>>::value;

template <typename T>
bool isNil(const std::optional<T>& value) {
  return !value.has_value();
}

// Hands a copy of `value` to `modify` and returns that copy. For a shared
// object the copy is the same object, so it is configured in place.
template <typename T, typename Modify>
requires std::invocable<Modify&, T&> T with(T value, Modify&& modify) {
  std::forward<Modify>(modify)(value);
  return value;
}

template <typename T, typename Modify>
requires std::invocable<Modify&, T&> std::shared_ptr<T> with(std::shared_ptr<T> object,
                                                             Modify&& modify) {
  std::forward<Modify>(modify)(*object);
  return object;
}

// Writes `newValue` at `member` of a copy of `value` and returns the copy.
template <typename T, typename Member, typename V>
T set(T value, Member T::*member, V&& newValue) {
  value.*member = std::forward<V>(newValue);
  return value;
}

// For a shared object the write happens in place on the object itself.
template <typename T, typename Member, typename V>
std::shared_ptr<T> set(std::shared_ptr<T> object, Member T::*member, V&& newValue) {
  (*object).*member = std::forward<V>(newValue);
  return object;
}

}  // namespace tz
