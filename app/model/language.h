#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"

namespace tz {

// A language: a language code with optional script and region codes, joined
// by "_" into its identifier ("pt_BR", "zh_Hans_CN").
struct Language {
  std::string code;
  std::optional<std::string> scriptCode;
  std::optional<std::string> regionCode;

  // Splits the identifier at every "_", keeping empty parts: one part is the
  // code, two are code and region, three are code, script and region. Any
  // other count reports the soft assertion "invalid language identifier: "
  // plus the identifier and gives enUS().
  static Language fromIdentifier(std::string_view identifier);

  // The present parts joined with "_"; fromIdentifier reverses it for
  // identifiers of one to three parts.
  std::string identifier() const;
  // The language's name in English ("Chinese (Simplified)"); the code itself
  // for a language the app does not name. The region plays no part.
  std::string englishName() const;

  // "en_US", made once.
  static const Language& enUS();
  // The 32 translate targets, in their fixed order; a new list on every call.
  static std::vector<Language> supported();

  friend bool operator==(const Language&, const Language&) = default;
};

// English names of language and script codes; nullopt when the app has none.
std::optional<std::string> englishLanguageName(std::string_view code);
std::optional<std::string> englishScriptName(std::string_view scriptCode);

// JSON: "code" (required), "scriptCode" and "regionCode" (only when present;
// missing or null reads as absent).
void to_json(Json& json, const Language& language);
void from_json(const Json& json, Language& language);

}  // namespace tz

template <>
struct std::hash<tz::Language> {
  std::size_t operator()(const tz::Language& language) const noexcept;
};
