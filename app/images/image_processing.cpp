#include "app/images/image_processing.h"

#include <cmath>
#include <numbers>

#include "graphics/image_renderer.h"
#include "utils/graphics/core_graphics.h"

namespace tz {

AffineTransform orientationTransform(const Image& image) {
  const Size size = image.size();
  const double w = size.width;
  const double h = size.height;
  AffineTransform turn = AffineTransform::identity();
  double bitmapWidth = w;  // in points
  switch (image.orientation()) {
    case ImageOrientation::down:
    case ImageOrientation::downMirrored:
      turn = AffineTransform::rotation(-std::numbers::pi).translatedBy(-w, -h);
      break;
    case ImageOrientation::left:
    case ImageOrientation::leftMirrored:
      turn = AffineTransform::rotation(std::numbers::pi / 2).translatedBy(0, -h);
      bitmapWidth = h;
      break;
    case ImageOrientation::right:
    case ImageOrientation::rightMirrored:
      turn = AffineTransform::rotation(-std::numbers::pi / 2).translatedBy(-w, 0);
      bitmapWidth = h;
      break;
    case ImageOrientation::up:
    case ImageOrientation::upMirrored:
      break;
  }
  switch (image.orientation()) {
    case ImageOrientation::upMirrored:
    case ImageOrientation::downMirrored:
    case ImageOrientation::leftMirrored:
    case ImageOrientation::rightMirrored:
      // A mirrored bitmap is shown flipped: flip back across its width.
      return turn.concatenating({-1, 0, 0, 1, bitmapWidth, 0});
    default:
      return turn;
  }
}

Image cropped(const Image& image, const Rect& rect) {
  if (!image.hasBitmap()) return image;
  const Rect inBitmap = orientationTransform(image).apply(rect) * image.scale();
  const auto part = image.croppingBitmap(inBitmap);
  return part ? *part : image;
}

Image downscaledToFit(const Image& image, const Size& target) {
  const double pw = image.size().width * image.scale();
  const double ph = image.size().height * image.scale();
  if (isTiny(pw) && isTiny(ph)) return image;
  if (isTiny(target.width) || isTiny(target.height)) return resized(image, 0);
  const double factor = std::min(target.height / ph, target.width / pw);
  if (factor >= 1) return image;
  return resized(image, factor);
}

Image resized(const Image& image, double factor) {
  const Size points = rounded(image.size() * factor, RoundingRule::toNearestOrAwayFromZero);
  if (points.width == 0 || points.height == 0) return Image(nullptr, image.scale());
  const auto drawn = renderImage(points, image.scale(), [&](BitmapContext& context) {
    context.drawImage(image, Rect(Point{}, points));
  });
  return drawn ? *drawn : image;
}

Image croppedToAspectRatio(const Image& image, double ratio) {
  const Size size = image.size();
  double w = size.width;
  double h = w / ratio;
  if (size.height < h) {
    const double k = size.height / h;
    w *= k;
    h *= k;
  }
  return cropped(image, Rect((size.width - w) * 0.5, (size.height - h) * 0.5, w, h));
}

}  // namespace tz
