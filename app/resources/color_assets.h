#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/color.h"

namespace tz {

// A named colour of the catalogue with its light and dark appearance.
struct ColorAsset {
  std::string name;
  Color light;
  Color dark;

  // The colour that follows the appearance: dark for the dark style, light
  // for every other.
  Color dynamicColor() const { return Color::dynamic(dark, light); }
};

// "#RRGGBB" or "#RRGGBBAA" (hex digits of either case); nullopt for anything else.
std::optional<Color> parseHexColor(std::string_view text);

// The colours of a catalogue file (colors.json): an object of name to
// {"light": hex, "dark": hex}. An entry without a valid light and dark value
// is left out; an unreadable file gives no colours.
std::map<std::string, ColorAsset, std::less<>> loadColorCatalogue(
    const std::filesystem::path& file);

// The app's colour of that name, nullopt when the catalogue has none.
std::optional<ColorAsset> namedColor(std::string_view name);

}  // namespace tz
