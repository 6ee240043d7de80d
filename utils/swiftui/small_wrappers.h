#pragma once

namespace tz {

// Holds a value; nothing more.
template <typename T>
struct DebugOverridable {
  T wrappedValue;
};

// The C library's power of base and exponent.
double power(double base, double exponent);
// The same, under a second name.
double raisedTo(double base, double exponent);

}  // namespace tz
