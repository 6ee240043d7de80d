#pragma once

#include <cstddef>

namespace tz {

// Feeds a value's hash to a running hash; the order of the feeds matters.
inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace tz
