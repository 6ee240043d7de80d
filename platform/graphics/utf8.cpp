/*
 * Checks and repairs UTF-8 and moves byte offsets by characters and words. validLength decodes one
 * sequence and rejects bad lead bytes, truncated sequences, overlong forms, surrogates and values
 * past U+10FFFF; both isValid and repaired walk the text with it. snapBack moves any offset, even
 * mid-character or past the end, onto a character start, and previous, next and the word functions
 * all begin with it. Word bytes are ASCII letters, digits, the underscore and every byte from 0x80
 * up.
 */
#include "graphics/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace tz::utf8 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid sequence at `i`, or 0 when it is not valid.
std::size_t validLength(std::string_view text, std::size_t i) {
  // Reading bytes as unsigned char keeps comparisons such as < 0x80 right where char is signed.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t minimum = 0;
  std::uint32_t value = 0;
  // The lead byte sets the length and the smallest value that needs that length. A continuation
  // byte, or a byte from 0xF8 up, used as a lead returns 0.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, value = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if (!isContinuation(byte(i + k))) return 0;
    // Each continuation byte adds 6 bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least
    // 0x80, so the length is 2.
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  // A value below the minimum is an overlong form: C0 80 decodes to 0, which is below 0x80.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool isWordByte(std::string_view text, std::size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  // Characters beyond ASCII count as letters.
  return c >= 0x80 || std::isalnum(c) != 0 || c == '_';
}

}  // namespace

bool isValid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ASCII, eight bytes at a time.
    std::uint64_t chunk = 0;
    while (i + sizeof chunk <= text.size()) {
      std::memcpy(&chunk, text.data() + i, sizeof chunk);
      // The mask tests the high bit of all eight bytes at once, so byte order does not matter.
      // memcpy reads the chunk without needing aligned access.
      if (chunk & 0x8080808080808080ull) break;
      i += sizeof chunk;
    }
    // Only an all-ASCII tail of full chunks ends here; a shorter tail falls through to the check
    // of one sequence at a time.
    if (i == text.size()) break;
    const std::size_t length = validLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string repaired(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = validLength(text, i);
    // One replacement is written per broken sequence, not per byte. E2 82 61 gives the replacement
    // followed by "a": E2 fails because 61 is not a continuation byte, and the stray 82 is
    // skipped.
    if (length == 0) {
      result += kReplacement;
      ++i;
      // The continuation bytes of a broken sequence go with it.
      while (i < text.size() && isContinuation(static_cast<unsigned char>(text[i])) &&
             validLength(text, i) == 0)
        ++i;
      continue;
    }
    result.append(text.substr(i, length));
    i += length;
  }
  return result;
}

std::size_t snapBack(std::string_view text, std::size_t offset) {
  // Offsets past the end clamp to text.size(), which is itself a valid boundary.
  offset = std::min(offset, text.size());
  // Stops at 0 even when the text begins with a continuation byte.
  while (offset > 0 && offset < text.size() &&
         isContinuation(static_cast<unsigned char>(text[offset])))
    --offset;
  return offset;
}

std::size_t previous(std::string_view text, std::size_t offset) {
  offset = snapBack(text, offset);
  if (offset == 0) return 0;
  // Steps back one byte from a character start and snaps again, landing on the start of the
  // previous character.
  return snapBack(text, offset - 1);
}

std::size_t next(std::string_view text, std::size_t offset) {
  offset = snapBack(text, offset);
  // At or past the end, next stays at text.size().
  if (offset >= text.size()) return text.size();
  ++offset;
  while (offset < text.size() && isContinuation(static_cast<unsigned char>(text[offset]))) ++offset;
  return offset;
}

// Skips the non-word bytes before offset, then the word itself. In "foo  bar", offset 8 gives 5
// and offset 5 gives 0.
std::size_t wordStartBefore(std::string_view text, std::size_t offset) {
  offset = snapBack(text, offset);
  while (offset > 0 && !isWordByte(text, offset - 1)) offset = previous(text, offset);
  while (offset > 0 && isWordByte(text, offset - 1)) offset = previous(text, offset);
  return offset;
}

// Mirrors wordStartBefore: in "foo  bar", offset 3 gives 8.
std::size_t wordEndAfter(std::string_view text, std::size_t offset) {
  offset = snapBack(text, offset);
  while (offset < text.size() && !isWordByte(text, offset)) offset = next(text, offset);
  while (offset < text.size() && isWordByte(text, offset)) offset = next(text, offset);
  return offset;
}

// Extends both ways from offset. In "foo bar", offset 3 gives [0,3) and offset 4 gives [4,7); the
// result is empty only when neither neighbour is a word byte.
std::pair<std::size_t, std::size_t> wordAround(std::string_view text, std::size_t offset) {
  std::size_t start = snapBack(text, offset);
  std::size_t end = start;
  while (start > 0 && isWordByte(text, previous(text, start))) start = previous(text, start);
  while (end < text.size() && isWordByte(text, end)) end = next(text, end);
  return {start, end};
}

}  // namespace tz::utf8
