#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "foundation/json.h"
#include "utils/core/raw_representable.h"

namespace tz {

// The user's appearance choice. `automatic` follows the system; its raw value
// is "auto".
enum class Theme { automatic, light, dark };

namespace Themes {
inline constexpr std::array<Theme, 3> allCases{Theme::automatic, Theme::light, Theme::dark};
}  // namespace Themes

// "auto", "light" or "dark".
std::string_view rawValue(Theme theme);
// The theme of a raw value, compared exactly ("Dark" is none).
std::optional<Theme> themeFromRawValue(std::string_view raw);
// The identity of a theme in lists: its raw value.
inline std::string_view id(Theme theme) { return rawValue(theme); }
// Stored in the user defaults by its raw value.
template <>
struct RawValueReader<Theme> {
  static std::optional<Theme> fromRawValue(std::string_view raw) { return themeFromRawValue(raw); }
};

// JSON: the raw value as a string. Decoding anything else throws tz::Error.
void to_json(Json& json, const Theme& theme);
void from_json(const Json& json, Theme& theme);

}  // namespace tz
