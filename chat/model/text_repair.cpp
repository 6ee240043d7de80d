/*
 * Checks and repairs UTF-8 in message texts. sequenceLength is the single decoder that both
 * isValidUtf8 and repairedUtf8 use, so checking and repairing accept exactly the same bytes.
 * repairInPlace rewrites only strings that fail the check, so the change flag is true only when a
 * text really changed.
 */
#include "chat/model/text_repair.h"

#include <cstddef>
#include <cstdint>

namespace tz {
namespace {

// The length of the well-formed sequence starting at `i`, or 0.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(i);
  // ASCII, one byte.
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so they are excluded; bytes
  // from 0x80 to 0xBF and from 0xF5 up fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > text.size()) return 0;
  const std::uint8_t second = byte(i + 1);
  // Only the second byte has a narrowed range; any later bytes need just the 10xxxxxx form checked
  // below.
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool repairInPlace(std::string& text) {
  if (isValidUtf8(text)) return false;
  text = repairedUtf8(text);
  return true;
}

bool repairInPlace(std::optional<std::string>& text) { return text && repairInPlace(*text); }

}  // namespace

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string repairedUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string repaired;
  repaired.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = sequenceLength(text, i);
    if (length == 0) {
      repaired += kReplacement;
      // Each bad byte is replaced on its own and scanning resumes at the next byte: "A\xE2\x82"
      // gives "A" and two replacements, because the truncated E2 and the lone 82 each fail.
      ++i;
    } else {
      repaired.append(text.substr(i, length));
      i += length;
    }
  }
  return repaired;
}

bool repairTexts(Message& message) {
  const bool text = repairInPlace(message.text);
  const bool context = repairInPlace(message.context);
  return text || context;
}

bool repairTexts(Chat& chat) {
  bool changed = false;
  // The repair is written before `||` so it runs on every message; with `changed` first,
  // short-circuiting would skip the rest once one changed.
  for (Message& message : chat.messages) changed = repairTexts(message) || changed;
  // The preview is a separate copy of a message, so it is repaired as well.
  if (chat.meta.message) changed = repairTexts(*chat.meta.message) || changed;
  return changed;
}

}  // namespace tz
