#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/error.h"

namespace tz {

// The error of unwrapping an empty optional. Its one case is unexpectedNil.
class OptionalTypeError : public Error {
 public:
  enum class Case { unexpectedNil };
  static constexpr const char* kDomain = "OptionalTypeError";

  explicit OptionalTypeError(Case kind = Case::unexpectedNil)
      : Error(kDomain, static_cast<int>(kind)), case_(kind) {}
  static OptionalTypeError unexpectedNil() { return OptionalTypeError(Case::unexpectedNil); }

  Case kind() const { return case_; }
  friend bool operator==(const OptionalTypeError& a, const OptionalTypeError& b) {
    return a.case_ == b.case_;
  }

 private:
  Case case_;
};

// The wrapped value; throws OptionalTypeError::unexpectedNil when empty.
template <typename T>
T unwrap(std::optional<T> value) {
  if (!value) throw OptionalTypeError::unexpectedNil();
  return std::move(*value);
}

// The wrapped value; throws `error` when empty.
template <typename T, typename E>
T unwrap(std::optional<T> value, const E& error) {
  if (!value) throw error;
  return std::move(*value);
}

// Ends the program with `message` written to the error stream.
[[noreturn]] void fatalError(std::string_view message);

// The wrapped value; an empty optional is a programming error and ends the
// program with `message`.
template <typename T>
T unwrapOrFatal(std::optional<T> value, std::string_view message) {
  if (!value) fatalError(message);
  return std::move(*value);
}

// Runs body with the value when there is one; the body's exceptions pass on.
template <typename T, typename Body>
void ifPresent(const std::optional<T>& value, Body&& body) {
  if (value) std::forward<Body>(body)(*value);
}

}  // namespace tz
