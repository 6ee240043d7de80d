/*
 * Shrinks an image so its pixel size fits the target, never enlarging it, and keeps the aspect
 * ratio by taking the smaller axis ratio.
 */
#include "app/images/image_processing.h"

#include <algorithm>

#include "utils/graphics/core_graphics.h"

namespace tz {

Image downscaledToFit(const Image& image, const Size& target) {
  const double pw = image.size().width * image.scale();
  const double ph = image.size().height * image.scale();
  if (isTiny(pw) && isTiny(ph)) return image;
  if (isTiny(target.width) || isTiny(target.height)) return resized(image, 0);
  // For example, 2000x1000 pixels into 500x500 gives min(0.5, 0.25) = 0.25, so the result is
  // 500x250.
  const double factor = std::min(target.height / ph, target.width / pw);
  if (factor >= 1) return image;
  return resized(image, factor);
}

}  // namespace tz
