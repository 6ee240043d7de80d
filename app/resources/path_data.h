#pragma once

#include <optional>
#include <string_view>

#include "graphics/path.h"

namespace tz {

// Parses path data in the usual vector-graphics notation: the commands M, L,
// H, V, C, S, Q, T, A and Z, absolute (upper case) or relative (lower case),
// numbers separated by spaces or commas, a command letter repeating for
// further number groups. Arcs become cubic curves. nullopt for any syntax
// error or a path that does not begin with a move.
std::optional<Path> parsePathData(std::string_view data);

}  // namespace tz
