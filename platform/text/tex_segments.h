#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tz {

enum class TexSegmentKind { text, inlineMath, displayMath };

// A piece of a text with TeX in it: plain text, or the TeX of one formula.
struct TexSegment {
  TexSegmentKind kind = TexSegmentKind::text;
  std::string content;

  friend bool operator==(const TexSegment&, const TexSegment&) = default;
};

// Splits a text into plain text and formulas. Inline formulas stand between
// "$" and "$" or "\(" and "\)"; display formulas between "$$" and "$$", "\["
// and "\]", or form a whole "\begin{equation}" / "\begin{equation*}"
// environment (kept with its delimiters, which the typesetter understands).
// "\$" is a literal dollar sign. A single "$" opens only before a non-space
// and closes only after a non-space and not before a digit, so prices stay
// text; it does not run across a blank line. Unclosed delimiters stay text.
std::vector<TexSegment> segmentTex(std::string_view text);

}  // namespace tz
