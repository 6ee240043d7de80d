#include "app/settings/theme.h"

#include <string>

namespace tz {

std::string_view rawValue(Theme theme) {
  switch (theme) {
    case Theme::automatic:
      return "auto";
    case Theme::light:
      return "light";
    case Theme::dark:
      return "dark";
  }
  return "auto";
}

std::optional<Theme> themeFromRawValue(std::string_view raw) {
  for (Theme theme : Themes::allCases) {
    if (rawValue(theme) == raw) return theme;
  }
  return std::nullopt;
}

void to_json(Json& json, const Theme& theme) { json = std::string(rawValue(theme)); }

void from_json(const Json& json, Theme& theme) {
  if (!json.is_string()) throwJsonDecodingError("a theme must be a string");
  auto decoded = themeFromRawValue(json.get_ref<const std::string&>());
  if (!decoded) throwJsonDecodingError("unknown theme");
  theme = *decoded;
}

}  // namespace tz
