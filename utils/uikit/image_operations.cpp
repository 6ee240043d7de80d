/*
 * Image geometry operations: orientationTransform maps displayed coordinates to bitmap
 * coordinates, which cropped uses to cut the bitmap; resized redraws at a scaled point size, and
 * scaledToFit and croppedToAspectRatio compute a factor or a rectangle and hand it to those.
 * setImage adds an optional fade when setting an image view's content.
 */
#include "utils/uikit/image_operations.h"

#include <limits>
#include <numbers>

#include "dispatch/main_queue.h"
#include "graphics/image_renderer.h"
#include "utils/graphics/core_graphics.h"

namespace tz {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

}  // namespace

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
      // For left and right the bitmap lies sideways, so its width is the displayed height.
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

std::optional<Image> redrawn(const Image& image) {
  Size size = image.size();
  return renderImage(size, image.scale(), [&](BitmapContext& context) {
    context.drawImage(image, Rect(0, 0, size.width, size.height));
  });
}

Image cropped(const Image& image, const Rect& rect) {
  if (!image.hasBitmap()) return image;
  // The transformed rectangle is in bitmap points; multiplying by the scale gives pixels, so at
  // scale 2 an upright (10, 10, 50, 50) crops pixels (20, 20, 100, 100).
  const Rect inBitmap = orientationTransform(image).apply(rect) * image.scale();
  const auto part = image.croppingBitmap(inBitmap);
  return part ? *part : image;
}

Image resized(const Image& image, double factor) {
  // At factor 0.5 a 100 x 75 image becomes 50 x 37.5, rounded to 50 x 38.
  const Size points = rounded(image.size() * factor, RoundingRule::toNearestOrAwayFromZero);
  // A zero side returns a pixel-less image instead of rendering an empty size.
  if (points.width == 0 || points.height == 0) return Image(nullptr, image.scale());
  const auto drawn = renderImage(points, image.scale(), [&](BitmapContext& context) {
    context.drawImage(image, Rect(Point{}, points));
  });
  return drawn ? *drawn : image;
}

Image scaledToFit(const Image& image, double pixelWidth, double pixelHeight) {
  Size size = image.size();
  double width = size.width * image.scale();
  double height = size.height * image.scale();
  double factor;
  // An empty image keeps factor 1, avoiding a division by zero; a zero target gives factor 0 and
  // so a pixel-less image.
  if (width < kEpsilon && height < kEpsilon) {
    factor = 1;
  } else if (pixelWidth < kEpsilon || pixelHeight < kEpsilon) {
    factor = 0;
  } else {
    // The smaller ratio wins: 400 x 200 pixels fitted to 100 x 100 gives min(0.5, 0.25) = 0.25.
    factor = std::min(pixelHeight / height, pixelWidth / width);
  }
  return resized(image, factor);
}

Image scaledToFit(const Image& image, double pixelSide) {
  return scaledToFit(image, pixelSide, pixelSide);
}

Image croppedToAspectRatio(const Image& image, double ratio) {
  Size size = image.size();
  double width = size.width;
  double height = width / ratio;
  // A 400 x 300 image at ratio 1 first asks for 400 x 400; k = 0.75 shrinks that to 300 x 300,
  // centred at (50, 0).
  if (height > size.height) {
    double k = size.height / height;
    width *= k;
    height *= k;
  }
  Rect rect((size.width - width) / 2, (size.height - height) / 2, width, height);
  return cropped(image, rect);
}

void setImage(UIImageView& view, std::optional<Image> image, bool animated, double duration) {
  // Checked before `image` is moved into the view.
  const bool hasImage = image.has_value();
  view.setImage(std::move(image));
  if (animated && hasImage) {
    view.layer().addTransition({"fade", duration, MainQueue::shared().now(), ""});
  }
}

}  // namespace tz
