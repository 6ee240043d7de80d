#include "utils/uikit/image_operations.h"

#include <limits>

#include "dispatch/main_queue.h"
#include "graphics/image_renderer.h"
#include "utils/graphics/core_graphics.h"

namespace tz {

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Maps a point of the image as shown (w x h points) to its stored bitmap.
Point toBitmap(const Point& p, ImageOrientation orientation, double w, double h) {
  switch (orientation) {
    case ImageOrientation::down:
    case ImageOrientation::downMirrored:
      return {w - p.x, h - p.y};
    case ImageOrientation::left:
    case ImageOrientation::leftMirrored:
      return {h - p.y, p.x};
    case ImageOrientation::right:
    case ImageOrientation::rightMirrored:
      return {p.y, w - p.x};
    case ImageOrientation::up:
    case ImageOrientation::upMirrored:
      return p;
  }
  return p;
}

}  // namespace

std::optional<Image> redrawn(const Image& image) {
  Size size = image.size();
  return renderImage(size, image.scale(), [&](BitmapContext& context) {
    context.drawImage(image, Rect(0, 0, size.width, size.height));
  });
}

Image cropped(const Image& image, const Rect& rect) {
  if (!image.hasBitmap()) return image;
  Size size = image.size();
  Rect r = rect.standardized();
  Rect mapped = Rect::null();
  for (const Point& corner : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()},
                              Point{r.minX(), r.maxY()}, Point{r.maxX(), r.maxY()}}) {
    Point p = toBitmap(corner, image.orientation(), size.width, size.height);
    mapped = mapped.unionWith(Rect(p, Size{}));
  }
  double s = image.scale();
  Rect pixels(mapped.origin.x * s, mapped.origin.y * s, mapped.size.width * s,
              mapped.size.height * s);
  auto result = image.croppingBitmap(pixels);
  return result ? *result : image;
}

Image resized(const Image& image, double factor) {
  Size target = rounded(image.size() * factor, RoundingRule::toNearestOrAwayFromZero);
  auto result = renderImage(target, image.scale(), [&](BitmapContext& context) {
    context.drawImage(image, Rect(0, 0, target.width, target.height));
  });
  return result.value_or(Image());
}

Image scaledToFit(const Image& image, double pixelWidth, double pixelHeight) {
  Size size = image.size();
  double width = size.width * image.scale();
  double height = size.height * image.scale();
  double factor;
  if (width < kEpsilon && height < kEpsilon) {
    factor = 1;
  } else if (pixelWidth < kEpsilon || pixelHeight < kEpsilon) {
    factor = 0;
  } else {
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
  if (height > size.height) {
    double k = size.height / height;
    width *= k;
    height *= k;
  }
  Rect rect((size.width - width) / 2, (size.height - height) / 2, width, height);
  return cropped(image, rect);
}

void setImage(UIImageView& view, std::optional<Image> image, bool animated, double duration) {
  const bool hasImage = image.has_value();
  view.setImage(std::move(image));
  if (animated && hasImage) {
    view.layer().addTransition({"fade", duration, MainQueue::shared().now(), ""});
  }
}

}  // namespace tz
