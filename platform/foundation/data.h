#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// Raw bytes.
using Data = std::vector<std::uint8_t>;

// Standard base64 with padding.
std::string base64Encode(const Data& data);
// Decodes standard base64; padding is required to be correct when present and
// may be left out. Whitespace or any other character gives nullopt.
std::optional<Data> base64Decode(std::string_view text);

// The value of one hexadecimal digit (either case), or -1.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Lower-case hexadecimal, two digits per byte.
std::string hexEncode(const Data& data);
// Accepts upper or lower case; an odd length or a non-hex digit gives nullopt.
std::optional<Data> hexDecode(std::string_view text);

// The bytes of a string and back (no encoding check; strings hold UTF-8).
Data dataFromString(std::string_view text);
std::string stringFromData(const Data& data);

}  // namespace tz
