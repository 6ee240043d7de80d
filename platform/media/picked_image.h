#pragma once

#include <cstdint>
#include <filesystem>

#include "graphics/image.h"

namespace tz {

struct PickedImageLimits {
  // Larger images are decoded at a smaller size (the decoder scales while
  // reading, so the full-size pixels never sit in memory).
  std::int64_t maxPixels = 16'000'000;
  std::uintmax_t maxFileBytes = 256ull * 1024 * 1024;
};

// Reads an image file the user picked: upright (its stored orientation
// applied), at most limits.maxPixels. Throws Error (MediaError domain) with a
// message for the user: a missing or unreadable file, an empty file, a file
// that is not an image or is too large.
Image loadPickedImage(const std::filesystem::path& file, PickedImageLimits limits = {});

}  // namespace tz
