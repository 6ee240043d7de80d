#pragma once

#include <optional>
#include <string_view>

namespace tz {

// The number that the whole of `text` spells with a point for the decimals
// ("2.5", "-1e3", "+.5", "inf"), read the same whatever the process locale
// is; nothing for anything else, a comma for the point included.
std::optional<double> decimalNumber(std::string_view text);

}  // namespace tz
