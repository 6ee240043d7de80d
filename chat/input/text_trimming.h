#pragma once

#include <string>
#include <string_view>

namespace tz {

// The text without leading and trailing white space and line breaks (the
// Unicode separators, tabs, line and paragraph breaks, no-break spaces).
std::string trimmingWhitespaceAndNewlines(std::string_view text);

}  // namespace tz
