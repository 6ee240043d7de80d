#pragma once

#include <string_view>

namespace tz {

// Whether a paragraph reads from right to left: its first strong character
// outside isolates is a right-to-left letter (Hebrew, Arabic, ...), as the
// Unicode bidi rules find a paragraph's direction. Text with no strong
// character reads left to right.
bool startsRightToLeft(std::string_view text);

}  // namespace tz
