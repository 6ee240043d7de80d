#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tz::utf8 {

// The text with every byte sequence that is not valid UTF-8 (overlong forms,
// surrogates, values past U+10FFFF, cut sequences) replaced by U+FFFD.
std::string repaired(std::string_view text);
bool isValid(std::string_view text);

// Offsets are bytes. These snap to the start of a character and move by whole
// characters (code points), staying inside 0..text.size().
std::size_t snapBack(std::string_view text, std::size_t offset);
std::size_t previous(std::string_view text, std::size_t offset);
std::size_t next(std::string_view text, std::size_t offset);

// Word boundaries for editing: the start of the word before `offset` and the
// end of the word after it (letters, digits and the underscore make words).
std::size_t wordStartBefore(std::string_view text, std::size_t offset);
std::size_t wordEndAfter(std::string_view text, std::size_t offset);
// The word around `offset` as [start, end); empty at `offset` between words.
std::pair<std::size_t, std::size_t> wordAround(std::string_view text, std::size_t offset);

}  // namespace tz::utf8
