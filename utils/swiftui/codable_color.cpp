/*
 * Converts colours to and from a JSON keyed archive, and codes that archive in JSON as base64 text
 * in a one-element array. archiveColor writes a marker key and the component objects under
 * UIColor, plus UIDarkColor for a dynamic colour. unarchiveColor checks the marker and reads those
 * objects back. The JSON coders route through these two functions.
 */
#include "utils/swiftui/codable_color.h"

#include <string>

#include "foundation/error.h"
#include "foundation/json.h"
#include "utils/core/optional_helpers.h"

namespace tz {

namespace {

constexpr const char* kArchiver = "tezmo.keyed-archive";
constexpr const char* kArchiveErrorDomain = "KeyedArchiveErrorDomain";
constexpr int kArchiveReadCorrupt = 4864;

Json components(const Color& color) {
  return Json{{"red", color.red()},
              {"green", color.green()},
              {"blue", color.blue()},
              {"alpha", color.alpha()}};
}

// Returns empty for a missing key, for a value that is not an object, or for any component that is
// missing or not numeric; extra keys are ignored.
std::optional<Color> colorOf(const Json& object, const char* key) {
  if (!object.contains(key) || !object[key].is_object()) return std::nullopt;
  const Json& parts = object[key];
  for (const char* name : {"red", "green", "blue", "alpha"}) {
    if (!parts.contains(name) || !parts[name].is_number()) return std::nullopt;
  }
  return Color(parts["red"].get<double>(), parts["green"].get<double>(),
               parts["blue"].get<double>(), parts["alpha"].get<double>());
}

Error unreadableArchive() {
  return Error::described(kArchiveErrorDomain, kArchiveReadCorrupt,
                          "The data couldn't be read because it isn't in the correct format.");
}

}  // namespace

Data archiveColor(const Color& color) {
  Json archive{{"$archiver", kArchiver}};
  // A dynamic colour is stored as its light and dark resolutions. A static colour goes only under
  // UIColor, so it decodes as a static colour.
  if (color.isDynamic()) {
    archive["UIColor"] = components(color.resolved(UserInterfaceStyle::light));
    archive["UIDarkColor"] = components(color.resolved(UserInterfaceStyle::dark));
  } else {
    archive["UIColor"] = components(color);
  }
  const std::string text = archive.dump();
  return Data(text.begin(), text.end());
}

Color unarchiveColor(const Data& archive) {
  // Bytes that do not parse become a null Json, which fails the object check below and throws the
  // archive error.
  const Json object = parseJsonIfValid(archive).value_or(Json());
  if (!object.is_object() || !object.contains("$archiver") || object["$archiver"] != kArchiver) {
    throw unreadableArchive();
  }
  const std::optional<Color> light = colorOf(object, "UIColor");
  if (!light) throw OptionalTypeError::unexpectedNil();
  // A missing or malformed dark entry is ignored, and the light colour comes back static.
  if (const std::optional<Color> dark = colorOf(object, "UIDarkColor")) {
    return Color::dynamic(*dark, *light);
  }
  return *light;
}

void to_json(Json& json, const CodableColor& color) {
  json = Json::array({base64Encode(archiveColor(color.wrappedValue))});
}

void from_json(const Json& json, CodableColor& color) {
  // Only the first element is read; any further elements are ignored.
  if (!json.is_array() || json.empty()) {
    throw Error::described("DecodingError", 0, "Expected a list holding one data element.");
  }
  const std::optional<Data> data =
      json[0].is_string() ? base64Decode(json[0].get<std::string>()) : std::nullopt;
  if (!data) throw Error::described("DecodingError", 0, "Expected base64 data.");
  color.wrappedValue = unarchiveColor(*data);
}

}  // namespace tz

std::size_t std::hash<tz::CodableColor>::operator()(const tz::CodableColor& color) const {
  const tz::Color& c = color.wrappedValue;
  std::size_t seed = 0;
  // Mixes each component's hash into the seed in turn, so order matters: swapping red and green
  // changes the result.
  for (double part : {c.red(), c.green(), c.blue(), c.alpha()}) {
    seed ^= std::hash<double>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}
