/*
 * Gives each scan mode its stored raw name, button icon and camera title, and encodes it to and
 * from JSON as that raw name. One table serves both directions of the name lookup, so adding a
 * mode means a table row plus a case in each switch.
 */
#include "app/model/scan_mode.h"

#include <string>

#include "foundation/raw_value_table.h"

namespace tz {

namespace {

// Raw values are persisted, so changing a string here stops stored modes from decoding.
constexpr std::pair<ScanMode, std::string_view> kModes[] = {
    {ScanMode::songSearch, "songSearch"},       {ScanMode::homework, "homework"},
    {ScanMode::translator, "translator"},       {ScanMode::objectDetector, "objectDetector"},
    {ScanMode::plantDetector, "plantDetector"}, {ScanMode::animalDetector, "animalDetector"},
    {ScanMode::coinDetector, "coinDetector"},
};

}  // namespace

std::string_view rawValue(ScanMode mode) { return rawValueIn(kModes, mode); }

std::optional<ScanMode> scanModeFromRawValue(std::string_view raw) { return caseIn(kModes, raw); }

ScanModeIcon icon(ScanMode mode) {
  using Source = ScanModeIcon::Source;
  switch (mode) {
    case ScanMode::songSearch:
      return {Source::asset, "scan-music-icon"};
    case ScanMode::homework:
      return {Source::asset, "scan-math-icon"};
    case ScanMode::translator:
      return {Source::asset, "scan-translate-icon"};
    case ScanMode::objectDetector:
      return {Source::asset, "scan-stars-icon"};
    case ScanMode::plantDetector:
      return {Source::asset, "scan-leaf-icon"};
    case ScanMode::animalDetector:
      // The only symbol icon, so the only one giving a point size and weight; asset icons keep the
      // defaults 0 and regular.
      return {Source::symbol, "bird", 24, FontWeight::black};
    case ScanMode::coinDetector:
      return {Source::asset, "scan-coin-icon"};
  }
  // Reached only for a value outside the seven enumerators, such as a cast integer; it gets the
  // song-search icon.
  return {Source::asset, "scan-music-icon"};
}

std::string_view captureTitle(ScanMode mode) {
  switch (mode) {
    case ScanMode::songSearch:
      return "Find Song";
    case ScanMode::homework:
      return "Homework";
    case ScanMode::translator:
      return "Translate to";
    case ScanMode::objectDetector:
      return "Identify Object";
    case ScanMode::plantDetector:
      return "Identify Plant";
    case ScanMode::animalDetector:
      return "Identify Animal";
    case ScanMode::coinDetector:
      return "Identify Coin";
  }
  // The same guard for out-of-range values.
  return "Find Song";
}

void to_json(Json& json, const ScanMode& mode) { json = std::string(rawValue(mode)); }

void from_json(const Json& json, ScanMode& mode) {
  if (!json.is_string()) throwJsonDecodingError("scan mode is not a string");
  // Matching is exact, so "SongSearch" fails and throws with the text quoted.
  auto parsed = scanModeFromRawValue(json.get_ref<const std::string&>());
  if (!parsed) {
    throwJsonDecodingError("unknown scan mode \"" + json.get<std::string>() + "\"");
  }
  mode = *parsed;
}

}  // namespace tz
