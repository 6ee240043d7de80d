/*
 * Maps Theme to and from its raw string through one table, which serves raw values, parsing and
 * JSON alike.
 */
#include "app/settings/theme.h"

#include <string>

#include "foundation/raw_value_table.h"

namespace tz {
namespace {

// Stored settings and JSON hold these strings, so renaming one leaves earlier stored themes
// unreadable and they fall back to the default.
constexpr std::pair<Theme, std::string_view> kThemes[] = {
    {Theme::automatic, "auto"},
    {Theme::light, "light"},
    {Theme::dark, "dark"},
};

}  // namespace

std::string_view rawValue(Theme theme) { return rawValueIn(kThemes, theme); }

std::optional<Theme> themeFromRawValue(std::string_view raw) { return caseIn(kThemes, raw); }

void to_json(Json& json, const Theme& theme) { json = std::string(rawValue(theme)); }

void from_json(const Json& json, Theme& theme) { theme = decodeCaseIn(kThemes, json, "theme"); }

}  // namespace tz
