/*
 * Trims Unicode white space and line breaks from both ends of a UTF-8 string. It decodes code
 * points forward from the front and backward from the end. Any sequence that is not well-formed
 * stops trimming on that side.
 */
#include "chat/input/text_trimming.h"

#include <cstdint>
#include <optional>

namespace tz {
namespace {

bool isWhitespaceOrNewline(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      // The default case covers the run of space separators from 0x2000 to 0x200A.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The code point starting at `at` and its length in bytes; nothing for bytes
// that are not well-formed UTF-8 (those are never trimmed).
std::optional<std::pair<char32_t, std::size_t>> decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) return std::pair{static_cast<char32_t>(lead), std::size_t{1}};
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return std::nullopt;
  }
  // A sequence cut short by the end of the text does not decode.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    // Example: bytes C2 A0 give lead bits 2, then (2 << 6) | 0x20 = 0xA0, the no-break space.
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  return std::pair{value, length};
}

// Where the code point ending just before `end` starts.
std::size_t startOfLast(std::string_view text, std::size_t end) {
  // Steps back over at most three continuation bytes and never past the first byte.
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
    --start;
  }
  return start;
}

}  // namespace

std::string trimmingWhitespaceAndNewlines(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto decoded = decodeAt(text, begin);
    if (!decoded || !isWhitespaceOrNewline(decoded->first)) break;
    begin += decoded->second;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = startOfLast(text, end);
    auto decoded = decodeAt(text, start);
    // The decoded length must end exactly at end; stray continuation bytes fail this and stop
    // trimming.
    if (!decoded || start + decoded->second != end || !isWhitespaceOrNewline(decoded->first)) {
      break;
    }
    end = start;
  }
  // For all-white-space text the front loop reaches the end, the back loop never runs, and the
  // result is empty.
  return std::string(text.substr(begin, end - begin));
}

}  // namespace tz
