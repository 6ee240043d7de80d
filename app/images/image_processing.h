#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// The transform from the image's displayed (oriented) coordinates, in points,
// to its bitmap's coordinates, in points.
AffineTransform orientationTransform(const Image& image);

// The part of the image inside `rect` (displayed points), same scale and
// orientation. The image itself when it has no bitmap or the rect lies
// outside it.
Image cropped(const Image& image, const Rect& rect);

// The image scaled down (never up) to fit a size in pixels.
Image downscaledToFit(const Image& image, const Size& targetPixels);

// The image redrawn upright at its point size times the factor, rounded to
// whole points, at its own scale. A factor that rounds to no area gives an
// image without pixels; a non-finite or unrenderable size gives the image
// itself.
Image resized(const Image& image, double factor);

// The largest centred part of the image with this width / height ratio.
Image croppedToAspectRatio(const Image& image, double ratio);

}  // namespace tz
