#pragma once

#include <cstdint>

namespace tz {

// A set of options kept as bits. `Self` derives from it and names its options;
// sets combine with | and are equal when they hold the same options.
template <typename Self, typename Bits = std::uint32_t>
struct OptionSet {
  Bits bits = 0;

  // Whether every option of `options` is in the set.
  constexpr bool contains(Bits options) const { return (bits & options) == options; }
  constexpr bool contains(Self options) const { return contains(options.bits); }

  // The options both sets hold.
  constexpr Self intersection(Self options) const {
    options.bits = static_cast<Bits>(bits & options.bits);
    return options;
  }
  // The options of the set that `options` does not hold.
  constexpr Self subtracting(Self options) const {
    options.bits = static_cast<Bits>(bits & ~options.bits);
    return options;
  }

  friend constexpr Self operator|(Self a, Self b) {
    a.bits |= b.bits;
    return a;
  }
  friend constexpr bool operator==(const OptionSet&, const OptionSet&) = default;
};

}  // namespace tz
