#pragma once

// One run of base64 letters with no break opportunity, as a pasted blob or a
// hostile answer brings it; the same letters for the same length every run.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tz::testing {

inline std::string unbrokenText(std::size_t bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(bytes, 'A');
  std::uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1664525u + 1013904223u;
    c = kAlphabet[(state >> 24) % 64];
  }
  return text;
}

}  // namespace tz::testing
