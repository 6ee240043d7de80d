#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "graphics/font.h"

namespace tz {

// The modes of the scan tab, in the order of the mode picker's buttons. The
// raw values are stored in chat files.
enum class ScanMode {
  songSearch,
  homework,
  translator,
  objectDetector,
  plantDetector,
  animalDetector,
  coinDetector,
};

// The look of one scan-mode button.
enum class ScanModeState { normal, selected, active };

// Where a mode's icon comes from: an image of the app's catalogue, or a
// symbol image drawn at a point size and weight.
struct ScanModeIcon {
  enum class Source { asset, symbol };

  Source source = Source::asset;
  std::string name;
  double pointSize = 0;                     // symbols only
  FontWeight weight = FontWeight::regular;  // symbols only

  friend bool operator==(const ScanModeIcon&, const ScanModeIcon&) = default;
};

namespace ScanModes {

// The seven modes in picker order.
inline constexpr std::array<ScanMode, 7> allCases{
    ScanMode::songSearch,     ScanMode::homework,      ScanMode::translator,
    ScanMode::objectDetector, ScanMode::plantDetector, ScanMode::animalDetector,
    ScanMode::coinDetector,
};

}  // namespace ScanModes

// The stored name of the mode ("songSearch", "homework", ...).
std::string_view rawValue(ScanMode mode);
// The mode of a stored name, compared exactly; nullopt for any other text.
std::optional<ScanMode> scanModeFromRawValue(std::string_view raw);
// The identity of the mode in lists: its raw value.
inline std::string_view id(ScanMode mode) { return rawValue(mode); }

// The icon of the mode's button.
ScanModeIcon icon(ScanMode mode);

// The title shown over the camera for the mode; for the translator it is
// followed by the language button.
std::string_view captureTitle(ScanMode mode);

// JSON: the raw value as a string. Decoding anything else throws tz::Error.
void to_json(Json& json, const ScanMode& mode);
void from_json(const Json& json, ScanMode& mode);

}  // namespace tz

template <>
struct std::hash<tz::ScanMode> {
  std::size_t operator()(tz::ScanMode mode) const noexcept {
    return std::hash<std::string_view>{}(tz::rawValue(mode));
  }
};
