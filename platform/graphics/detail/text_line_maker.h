#pragma once

// Private to the text layout: what an edit of a text left the same.

#include <cstddef>
#include <string_view>

namespace tz::detail {

// How many bytes two texts share at their start, and at their end (at most
// `most`); compared a block at a time.
std::size_t commonPrefix(std::string_view a, std::string_view b);
std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t most);

}  // namespace tz::detail
