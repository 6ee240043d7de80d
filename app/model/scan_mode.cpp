#include "app/model/scan_mode.h"

#include <string>

namespace tz {

namespace {

struct ScanModeInfo {
  ScanMode mode;
  std::string_view raw;
  std::string_view title;
};

constexpr std::array<ScanModeInfo, 7> kModes{{
    {ScanMode::songSearch, "songSearch", "Find Song"},
    {ScanMode::homework, "homework", "Homework"},
    {ScanMode::translator, "translator", "Translate to"},
    {ScanMode::objectDetector, "objectDetector", "Identify Object"},
    {ScanMode::plantDetector, "plantDetector", "Identify Plant"},
    {ScanMode::animalDetector, "animalDetector", "Identify Animal"},
    {ScanMode::coinDetector, "coinDetector", "Identify Coin"},
}};

const ScanModeInfo& info(ScanMode mode) {
  for (const auto& entry : kModes) {
    if (entry.mode == mode) return entry;
  }
  return kModes.front();  // unreachable for a valid enumerator
}

}  // namespace

std::string_view rawValue(ScanMode mode) { return info(mode).raw; }

std::optional<ScanMode> scanModeFromRawValue(std::string_view raw) {
  for (const auto& entry : kModes) {
    if (entry.raw == raw) return entry.mode;
  }
  return std::nullopt;
}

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
      return {Source::symbol, "bird", 24, FontWeight::black};
    case ScanMode::coinDetector:
      return {Source::asset, "scan-coin-icon"};
  }
  return {Source::asset, "scan-music-icon"};
}

std::string_view captureTitle(ScanMode mode) { return info(mode).title; }

void to_json(Json& json, const ScanMode& mode) { json = std::string(rawValue(mode)); }

void from_json(const Json& json, ScanMode& mode) {
  if (!json.is_string()) throwJsonDecodingError("scan mode is not a string");
  auto parsed = scanModeFromRawValue(json.get_ref<const std::string&>());
  if (!parsed) {
    throwJsonDecodingError("unknown scan mode \"" + json.get<std::string>() + "\"");
  }
  mode = *parsed;
}

}  // namespace tz
