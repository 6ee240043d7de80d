#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/resources/vector_icon.h"

namespace tz {

// The icon `name` in `folder` (the file <folder>/<name>.json); nullopt when
// the name is not one plain file name, the file is missing or it is not a
// valid icon.
std::optional<VectorIcon> loadVectorIcon(const std::filesystem::path& folder,
                                         std::string_view name);

// An image of the app's catalogue (icons/assets, then the images named only
// by plain name in icons/images, then the flags in icons/flags), or nullopt. Each image is read
// once and kept.
std::optional<VectorIcon> namedImage(std::string_view name);

// A symbol image of the app's own symbol set (icons/symbols), or nullopt.
std::optional<VectorIcon> symbolImage(std::string_view name);

namespace ImageAsset {

// The catalogue image of that name; stops the program with "Unable to load
// image asset named <name>." when there is none.
VectorIcon image(std::string_view name);

}  // namespace ImageAsset

}  // namespace tz
