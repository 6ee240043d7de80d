#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// The user-perceived characters of UTF-8 text, each a slice of `text`: a
// code point with the marks, variation selectors, emoji modifiers and tags
// that follow it; code points joined by a zero-width joiner; pairs of
// regional indicators (flags); CR LF. A byte that is not valid UTF-8 is a
// character of its own.
std::vector<std::string_view> characters(std::string_view text);

std::size_t characterCount(std::string_view text);

// Decodes the code point at `index` and moves past it; an invalid byte gives
// U+FFFD and moves one byte.
char32_t decodeCodePoint(std::string_view text, std::size_t& index);
void appendCodePoint(std::string& out, char32_t code);

}  // namespace tz
