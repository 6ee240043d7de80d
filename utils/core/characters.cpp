/*
 * Splits UTF-8 text into user-perceived characters and converts between UTF-8 bytes and code
 * points. characters() walks the text with decodeCodePoint. Each character starts at one code
 * point and grows while the next code point is in isExtending's ranges, is a zero-width joiner
 * together with what follows it, or completes a regional indicator pair. A CR LF pair, a lone CR
 * and a lone LF each stand alone. appendCodePoint goes the other way, and characterCount is the
 * size of the split.
 */
#include "utils/core/characters.h"

namespace tz {
namespace {

// Both ends are included.
bool inRange(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

// Code points that extend the character before them.
bool isExtending(char32_t c) {
  return inRange(c, 0x0300, 0x036F) || inRange(c, 0x0483, 0x0489) || inRange(c, 0x0591, 0x05BD) ||
         inRange(c, 0x0610, 0x061A) || inRange(c, 0x064B, 0x065F) || c == 0x0670 ||
         inRange(c, 0x06D6, 0x06DC) || inRange(c, 0x06DF, 0x06E4) || inRange(c, 0x0900, 0x0903) ||
         inRange(c, 0x093A, 0x094F) || inRange(c, 0x0951, 0x0957) || inRange(c, 0x0962, 0x0963) ||
         inRange(c, 0x0E31, 0x0E31) || inRange(c, 0x0E34, 0x0E3A) || inRange(c, 0x0E47, 0x0E4E) ||
         inRange(c, 0x1AB0, 0x1AFF) || inRange(c, 0x1DC0, 0x1DFF) || c == 0x200C ||
         inRange(c, 0x20D0, 0x20FF) || inRange(c, 0x302A, 0x302F) || inRange(c, 0x3099, 0x309A) ||
         inRange(c, 0xFE00, 0xFE0F) || inRange(c, 0xFE20, 0xFE2F) || inRange(c, 0x1F3FB, 0x1F3FF) ||
         inRange(c, 0xE0020, 0xE007F) || inRange(c, 0xE0100, 0xE01EF);
}

bool isRegionalIndicator(char32_t c) { return inRange(c, 0x1F1E6, 0x1F1FF); }

constexpr char32_t kZeroWidthJoiner = 0x200D;

}  // namespace

char32_t decodeCodePoint(std::string_view text, std::size_t& index) {
  const auto byte = static_cast<unsigned char>(text[index]);
  // The lead byte sets the sequence length by standard UTF-8: below 0x80 one byte, 110xxxxx two,
  // 1110xxxx three, 11110xxx four; a continuation byte or any other lead gives 0.
  const int length = byte < 0x80           ? 1
                     : (byte >> 5) == 0x6  ? 2
                     : (byte >> 4) == 0xE  ? 3
                     : (byte >> 3) == 0x1E ? 4
                                           : 0;
  // A bad lead byte, or a sequence cut off by the end of the text, yields U+FFFD and advances only
  // one byte, so the next byte is tried as a fresh start.
  if (length == 0 || index + length > text.size()) {
    ++index;
    return 0xFFFD;
  }
  // Keeps the lead byte's payload bits: for length 2 the mask is 0x7F >> 2 = 0x1F, for 3 it is
  // 0x0F, and for 4 it is 0x07.
  char32_t code = length == 1 ? byte : byte & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[index + k]);
    // Each following byte must look like 10xxxxxx; otherwise only the lead byte is consumed.
    if ((next & 0xC0) != 0x80) {
      ++index;
      return 0xFFFD;
    }
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    code = (code << 6) | (next & 0x3F);
  }
  index += length;
  return code;
}

void appendCodePoint(std::string& out, char32_t code) {
  // Uses the shortest form the value fits: 0xE9 is below 0x800 and becomes C3 A9.
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> result;
  std::size_t index = 0;
  while (index < text.size()) {
    const std::size_t start = index;
    const char32_t first = decodeCodePoint(text, index);
    // CR followed by LF forms one two-byte character. A lone CR or LF ends at once and takes no
    // extenders.
    if (first == U'\r' && index < text.size() && text[index] == '\n') {
      ++index;
    } else if (first != U'\r' && first != U'\n') {
      // Only a character that begins with a regional indicator may take one more, so four
      // indicators in a row make two characters.
      bool regionalPairOpen = isRegionalIndicator(first);
      while (index < text.size()) {
        std::size_t next = index;
        // Decodes into a copy of the position so that a code point which does not belong is left
        // for the next character.
        const char32_t code = decodeCodePoint(text, next);
        if (isExtending(code)) {
          index = next;
        } else if (code == kZeroWidthJoiner) {
          // The joiner always joins. The code point after it joins too unless it is CR or LF, and
          // the loop then keeps taking extenders after it.
          index = next;
          if (index < text.size()) {
            std::size_t joined = index;
            const char32_t after = decodeCodePoint(text, joined);
            if (after != U'\r' && after != U'\n') index = joined;
          }
        } else if (regionalPairOpen && isRegionalIndicator(code)) {
          index = next;
          regionalPairOpen = false;
        } else {
          break;
        }
      }
    }
    // Each slice points into the caller's buffer and is valid only while that buffer lives.
    result.push_back(text.substr(start, index - start));
  }
  return result;
}

// Builds the full split only to count it.
std::size_t characterCount(std::string_view text) { return characters(text).size(); }

}  // namespace tz
