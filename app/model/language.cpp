/*
 * Maps language identifiers to and from their parts, and to English names. Identifiers are split
 * at "_" into code, script and region. Names come from fixed tables by linear lookup, and a script
 * adds a bracketed word after the language name. The supported list is parsed from fixed
 * identifiers, and JSON and hashing cover all three fields.
 */
#include "app/model/language.h"

#include <array>
#include <utility>

#include "utils/core/hashing.h"
#include "utils/core/soft_assertion.h"

namespace tz {

namespace {

// The English names of the languages the app offers.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> kLanguageNames{{
    {"ar", "Arabic"},    {"bg", "Bulgarian"},  {"bn", "Bangla"},     {"cs", "Czech"},
    {"da", "Danish"},    {"de", "German"},     {"el", "Greek"},      {"en", "English"},
    {"es", "Spanish"},   {"et", "Estonian"},   {"fr", "French"},     {"hi", "Hindi"},
    {"hr", "Croatian"},  {"hu", "Hungarian"},  {"id", "Indonesian"}, {"it", "Italian"},
    {"ja", "Japanese"},  {"kn", "Kannada"},    {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},   {"nl", "Dutch"},      {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ru", "Russian"},   {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"}, {"vi", "Vietnamese"}, {"zh", "Chinese"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kScriptNames{{
    {"Hans", "Simplified"},
    {"Hant", "Traditional"},
}};

// Listed in the order of the languages' English names, and supported() keeps this order.
constexpr std::array<std::string_view, 32> kSupportedIdentifiers{
    "ar_SA", "bn_IN", "bg_BG", "zh_Hans_CN", "zh_Hant_CN", "hr_HR", "cs_CZ", "da_DK",
    "nl_NL", "en_US", "et_EE", "fr_FR",      "de_DE",      "el_GR", "hi_IN", "hu_HU",
    "id_ID", "it_IT", "ja_JP", "kn_IN",      "ko_KR",      "lv_LV", "lt_LT", "pl_PL",
    "pt_BR", "ru_RU", "es_ES", "sv_SE",      "th_TH",      "tr_TR", "uk_UA", "vi_VN",
};

template <std::size_t N>
std::optional<std::string> lookUp(
    const std::array<std::pair<std::string_view, std::string_view>, N>& table,
    std::string_view key) {
  // A linear scan returns the first match, or nullopt if the key is absent.
  for (const auto& [code, name] : table) {
    if (code == key) return std::string(name);
  }
  return std::nullopt;
}

// Empty parts are kept. "zh_Hans_CN" gives three parts, "en_" gives "en" and "", and "" gives one
// empty part.
std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string> englishLanguageName(std::string_view code) {
  return lookUp(kLanguageNames, code);
}

std::optional<std::string> englishScriptName(std::string_view scriptCode) {
  return lookUp(kScriptNames, scriptCode);
}

Language Language::fromIdentifier(std::string_view identifier) {
  auto parts = splitKeepingEmpty(identifier, '_');
  // A two-part identifier reads the second part as a region, so "pt_BR" has no script. An
  // identifier of four or more parts falls back to enUS().
  switch (parts.size()) {
    case 1:
      return Language{parts[0], std::nullopt, std::nullopt};
    case 2:
      return Language{parts[0], std::nullopt, parts[1]};
    case 3:
      return Language{parts[0], parts[1], parts[2]};
    default:
      softAssertionFailure("invalid language identifier: " + std::string(identifier));
      return enUS();
  }
}

std::string Language::identifier() const {
  std::string result = code;
  // The script comes before the region, matching the three-part order that fromIdentifier reads.
  if (scriptCode) result += "_" + *scriptCode;
  if (regionCode) result += "_" + *regionCode;
  return result;
}

std::string Language::englishName() const {
  std::string name = englishLanguageName(code).value_or(code);
  if (scriptCode) {
    // An unknown script adds nothing, so "zh_Hant" becomes "Chinese (Traditional)" but a script
    // outside the table leaves just "Chinese".
    if (auto script = englishScriptName(*scriptCode)) name += " (" + *script + ")";
  }
  return name;
}

const Language& Language::enUS() {
  static const Language language{"en", std::nullopt, "US"};
  return language;
}

std::vector<Language> Language::supported() {
  std::vector<Language> languages;
  languages.reserve(kSupportedIdentifiers.size());
  for (auto identifier : kSupportedIdentifiers) languages.push_back(fromIdentifier(identifier));
  return languages;
}

void to_json(Json& json, const Language& language) {
  // Absent parts are left out instead of written as null, and from_json reads both forms back the
  // same way.
  json = Json{{"code", language.code}};
  if (language.scriptCode) json["scriptCode"] = *language.scriptCode;
  if (language.regionCode) json["regionCode"] = *language.regionCode;
}

void from_json(const Json& json, Language& language) {
  if (!json.is_object()) throwJsonDecodingError("Expected an object for a language.");
  auto code = json.find("code");
  if (code == json.end() || !code->is_string()) {
    throwJsonDecodingError("Expected a string for \"code\".");
  }
  auto optionalText = [&](const char* key) -> std::optional<std::string> {
    auto found = json.find(key);
    if (found == json.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) {
      throwJsonDecodingError("Expected a string for \"" + std::string(key) + "\".");
    }
    return found->get<std::string>();
  };
  // The braced initialiser decodes scriptCode before regionCode. The target is assigned only after
  // every field has decoded, so a throw leaves `language` unchanged.
  Language decoded{code->get<std::string>(), optionalText("scriptCode"),
                   optionalText("regionCode")};
  language = std::move(decoded);
}

}  // namespace tz

std::size_t std::hash<tz::Language>::operator()(const tz::Language& language) const noexcept {
  std::hash<std::string> text;
  std::size_t seed = text(language.code);
  // Each part's presence flag is mixed in before its text. That keeps a script-only language apart
  // from a region-only one with the same text, consistent with == comparing all three fields.
  for (const auto* part : {&language.scriptCode, &language.regionCode}) {
    tz::hashCombine(seed, part->has_value());
    if (*part) tz::hashCombine(seed, text(**part));
  }
  return seed;
}
