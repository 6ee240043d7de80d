#include "utils/core/hex_text.h"

#include "utils/core/characters.h"
#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pair as an unsigned byte, with an optional leading sign.
std::optional<std::uint8_t> parsePair(char first, char second) {
  const int low = hexDigit(second);
  if (low < 0) return std::nullopt;
  if (first == '+') return static_cast<std::uint8_t>(low);
  if (first == '-') {
    if (low != 0) return std::nullopt;
    return std::uint8_t{0};
  }
  const int high = hexDigit(first);
  if (high < 0) return std::nullopt;
  return static_cast<std::uint8_t>(high * 16 + low);
}

}  // namespace

std::string hexString(const Data& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(data.size() * 2);
  for (std::uint8_t byte : data) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::optional<Data> dataFromHexString(std::string_view text) {
  // Counted in characters: a character that is not a single byte is never a
  // digit, so its pair fails below in any case.
  if (characterCount(text) % 2 != 0) {
    softAssertionFailure("corrupted hex string");
    return std::nullopt;
  }
  Data data;
  data.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const auto byte = i + 1 < text.size() ? parsePair(text[i], text[i + 1]) : std::nullopt;
    if (!byte) {
      softAssertionFailure("corrupted hex string");
      return std::nullopt;
    }
    data.push_back(*byte);
  }
  return data;
}

}  // namespace tz
