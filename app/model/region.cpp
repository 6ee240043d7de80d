/*
 * Finds a region's flag picture by a name built from its English name, falling back through a
 * fixed table to another region's flag for territories, and encodes a region as a JSON object
 * holding only its code.
 */
#include "app/model/region.h"

#include "app/resources/image_assets.h"

namespace tz {

namespace {

// ASCII letters to lower case; other bytes (UTF-8 included) stay as they are.
std::string lowerCased(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string flagImageName(std::string_view code) {
  // An unknown code stands for its own name, so "XX" gives "xx"; a name such as "A & B" would
  // become "a and b", with its spaces kept.
  std::string name = lowerCased(englishRegionName(code).value_or(std::string(code)));
  std::string result;
  for (char c : name) {
    if (c == '&') {
      result += "and";
    } else {
      result += c;
    }
  }
  return result;
}

const std::map<std::string, std::string, std::less<>>& Region::flagFallbacks() {
  static const std::map<std::string, std::string, std::less<>> fallbacks{
      {"UM", "US"}, {"AC", "GB"}, {"GS", "GB"}, {"DG", "GB"}, {"IO", "GB"}, {"SH", "GB"},
      {"TA", "GB"}, {"HM", "AU"}, {"CX", "AU"}, {"BV", "NO"}, {"SJ", "NO"}, {"CP", "FR"},
      {"YT", "FR"}, {"WF", "FR"}, {"TF", "FR"}, {"MF", "FR"}, {"NC", "FR"}, {"GP", "FR"},
      {"GF", "FR"}, {"PM", "FR"}, {"RE", "FR"}, {"EA", "ES"},
  };
  return fallbacks;
}

std::optional<VectorIcon> Region::flagImage() const {
  // The territory's own picture is tried first, so a listed territory still uses its own flag when
  // one exists.
  if (auto image = namedImage(flagImageName(code))) return image;
  auto fallback = flagFallbacks().find(code);
  if (fallback == flagFallbacks().end()) return std::nullopt;
  return namedImage(flagImageName(fallback->second));
}

void to_json(Json& json, const Region& region) { json = Json{{"code", region.code}}; }

void from_json(const Json& json, Region& region) {
  // Keys other than "code" are ignored.
  if (!json.is_object()) throwJsonDecodingError("Expected an object for a region.");
  auto code = json.find("code");
  if (code == json.end() || !code->is_string()) {
    throwJsonDecodingError("Expected a string for \"code\".");
  }
  region.code = code->get<std::string>();
}

}  // namespace tz
