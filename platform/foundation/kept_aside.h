#pragma once

#include <filesystem>

namespace tz {

// How many kept-aside copies one file may have.
inline constexpr int kMaxKeptAsideCopies = 3;

// Renames a file that does not decode to "<file>.corrupt", or ".corrupt.1",
// ".corrupt.2" when taken, so it is never overwritten by an empty state. Once
// all kMaxKeptAsideCopies names are taken, the newest copy replaces the last
// of them: the earliest copies stay and a file that goes bad at every launch
// does not fill the folder. Returns the name used; throws tz::Error when the
// file cannot be moved (it is then left where it is).
std::filesystem::path keepAside(const std::filesystem::path& file);

}  // namespace tz
