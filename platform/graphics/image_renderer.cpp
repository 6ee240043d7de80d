/*
 * Turns a point size and scale into a rounded pixel size, makes a top-left context of it, scales
 * its space so the caller draws in points, then returns the image at that scale.
 */
#include "graphics/image_renderer.h"

#include <cmath>

namespace tz {

std::optional<Image> renderImage(const Size& size, double scale,
                                 const std::function<void(BitmapContext&)>& draw) {
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const auto width = pixelCountFromDouble(std::round(size.width * scale));
  const auto height = pixelCountFromDouble(std::round(size.height * scale));
  if (!width || !height) return std::nullopt;
  auto context = BitmapContext::create(*width, *height, BitmapOrigin::topLeft);
  if (!context) return std::nullopt;
  context->scaleBy(scale, scale);
  if (draw) draw(*context);
  return context->makeImage(scale);
}

}  // namespace tz
