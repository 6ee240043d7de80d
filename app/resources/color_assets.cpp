/*
 * Loads the colour catalogue file once into a map keyed by name, skipping malformed entries, and
 * answers name lookups from that map.
 */
#include "app/resources/color_assets.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/resources/resource_folder.h"

namespace tz {

std::optional<Color> parseHexColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  // Only the length and the leading '#' are checked here; the hex digits are left to
  // Color::fromHex.
  return Color::fromHex(std::string(text));
}

std::map<std::string, ColorAsset, std::less<>> loadColorCatalogue(
    const std::filesystem::path& file) {
  std::map<std::string, ColorAsset, std::less<>> colors;
  std::ifstream input(file, std::ios::binary);
  if (!input) return colors;
  // Parsing without exceptions turns malformed JSON into a discarded value. That value fails the
  // object check below, so the result is an empty map.
  nlohmann::json json = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return colors;
  for (const auto& [name, entry] : json.items()) {
    if (!entry.is_object()) continue;
    auto light = entry.find("light");
    auto dark = entry.find("dark");
    if (light == entry.end() || dark == entry.end() || !light->is_string() || !dark->is_string()) {
      continue;
    }
    auto lightColor = parseHexColor(light->get<std::string>());
    auto darkColor = parseHexColor(dark->get<std::string>());
    if (!lightColor || !darkColor) continue;
    colors.emplace(name, ColorAsset{name, *lightColor, *darkColor});
  }
  return colors;
}

std::optional<ColorAsset> namedColor(std::string_view name) {
  // Loaded on the first call and never reloaded. The transparent std::less<> comparator lets a
  // string_view be looked up without building a string.
  static const auto catalogue = loadColorCatalogue(appResourceFolder() / "colors.json");
  auto found = catalogue.find(name);
  if (found == catalogue.end()) return std::nullopt;
  return found->second;
}

}  // namespace tz
