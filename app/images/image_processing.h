#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "utils/uikit/image_operations.h"

namespace tz {

// The image scaled down (never up) to fit a size in pixels.
Image downscaledToFit(const Image& image, const Size& targetPixels);

}  // namespace tz
