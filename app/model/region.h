#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/resources/vector_icon.h"
#include "foundation/json.h"

namespace tz {

// A region named by its code ("US", "BR").
struct Region {
  std::string code;

  // The identity of the region in lists.
  const std::string& id() const { return code; }

  // The region's flag: the picture named by its English name, lower-cased,
  // with "&" written "and"; for a territory without a flag of its own, that of
  // the region standing in for it (flagFallbacks). Nothing when there is none.
  std::optional<VectorIcon> flagImage() const;

  // Territories whose flag is that of another region.
  static const std::map<std::string, std::string, std::less<>>& flagFallbacks();

  friend bool operator==(const Region&, const Region&) = default;
};

// The English name of a region code; nullopt for a code the app does not know.
std::optional<std::string> englishRegionName(std::string_view code);

// The name of a region's flag picture: its English name (the code itself
// when there is none), lower-cased, every "&" replaced by "and".
std::string flagImageName(std::string_view code);

// JSON: {"code": text}.
void to_json(Json& json, const Region& region);
void from_json(const Json& json, Region& region);

}  // namespace tz

template <>
struct std::hash<tz::Region> {
  std::size_t operator()(const tz::Region& region) const noexcept {
    return std::hash<std::string>{}(region.code);
  }
};
