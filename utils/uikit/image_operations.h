#pragma once

#include <optional>

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "uikit/image_view.h"

namespace tz {

// The transform from the image's displayed (oriented) coordinates, in points,
// to its bitmap's coordinates, in points.
AffineTransform orientationTransform(const Image& image);

// The image drawn again into a transparent image of its size and scale;
// nothing when that cannot be drawn.
std::optional<Image> redrawn(const Image& image);

// The part of the image inside `rect` (points, in the image as shown), with
// the same scale and orientation; the image itself when it has no bitmap or
// nothing is left.
Image cropped(const Image& image, const Rect& rect);

// The image redrawn upright at its point size times the factor, rounded to
// whole points, at its own scale. A factor that rounds to no area gives an
// image without pixels; a non-finite or unrenderable size gives the image
// itself.
Image resized(const Image& image, double factor);

// Scaled (up or down) to fit width x height pixels, keeping the aspect.
Image scaledToFit(const Image& image, double pixelWidth, double pixelHeight);
Image scaledToFit(const Image& image, double pixelSide);

// The largest centred part with the aspect ratio width / height.
Image croppedToAspectRatio(const Image& image, double ratio);

// Sets the image and, when `animated` and an image is given, adds to the
// view's layer a "fade" transition over its new contents, lasting `duration`
// from now (without a key, so it replaces no other). Clearing the image, or
// setting one without `animated`, adds none.
void setImage(UIImageView& view, std::optional<Image> image, bool animated, double duration);

}  // namespace tz
