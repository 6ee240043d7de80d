#pragma once

#include <string>
#include <string_view>

namespace tz {

// The text with every byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD.
std::string validUtf8(std::string_view text);

}  // namespace tz
