/*
 * Finds a paragraph's base direction. It decodes the UTF-8 text one character at a time, asks Qt
 * for each character's bidi class, and stops at the first strong character that lies outside any
 * isolate.
 */
#include "graphics/text_direction.h"

#include <QChar>

namespace tz {
namespace {

// The character starting at `i` (UTF-8, not checked); `i` moves past it.
char32_t nextCharacter(std::string_view s, std::size_t& i) {
  // The lead byte sets the length: 0xF0 and up means four bytes, 0xE0 three, 0xC0 two. Any other
  // byte stands alone. For C3 A9 the result is (0x03 << 6) | 0x29 = 0xE9.
  const auto lead = static_cast<unsigned char>(s[i]);
  char32_t c = lead;
  int length = 1;
  if (lead >= 0xF0) {
    c = lead & 0x07;
    length = 4;
  } else if (lead >= 0xE0) {
    c = lead & 0x0F;
    length = 3;
  } else if (lead >= 0xC0) {
    c = lead & 0x1F;
    length = 2;
  }
  // A sequence cut off at the end is not read past. `i` still advances by the full length, which
  // ends the caller's loop.
  for (int k = 1; k < length && i + static_cast<std::size_t>(k) < s.size(); ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
  i += static_cast<std::size_t>(length);
  return c;
}

}  // namespace

bool startsRightToLeft(std::string_view text) {
  // Counts open isolates. A PDI with nothing open is ignored.
  int isolates = 0;
  for (std::size_t i = 0; i < text.size();) {
    switch (QChar::direction(nextCharacter(text, i))) {
      case QChar::DirRLI:
      case QChar::DirLRI:
      case QChar::DirFSI:
        ++isolates;
        break;
      case QChar::DirPDI:
        if (isolates > 0) --isolates;
        break;
      case QChar::DirL:
        if (isolates == 0) return false;
        break;
      case QChar::DirR:
      case QChar::DirAL:
        if (isolates == 0) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace tz
