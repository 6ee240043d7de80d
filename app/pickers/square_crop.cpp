/*
 * Implements the crop model. The crop rect lives in photo points; every edit recomputes it and
 * then clamps its origin so the square stays inside the photo. photoFrame maps the crop back onto
 * the screen square. pixelRect rounds the crop to whole pixels for croppedToSquare.
 */
#include "app/pickers/square_crop.h"

#include <algorithm>
#include <cmath>

#include "utils/uikit/image_operations.h"

namespace tz {

SquareCrop::SquareCrop(const Size& photo) : photo_(photo) {
  const double side = shortSide();
  // Example: a 400×300 photo gives side 300 and rect (50, 0, 300, 300).
  rect_ = Rect((photo_.width - side) / 2, (photo_.height - side) / 2, side, side);
}

double SquareCrop::shortSide() const {
  const double side = std::min(photo_.width, photo_.height);
  // An empty, negative or non-finite photo size yields 0, which the other methods treat as having
  // no crop.
  return std::isfinite(side) && side > 0 ? side : 0;
}

double SquareCrop::zoom() const { return rect_.width() > 0 ? shortSide() / rect_.width() : 1; }

Rect SquareCrop::photoFrame(const Rect& square) const {
  if (!(rect_.width() > 0)) return Rect(square.origin, Size{});
  // Screen points per photo point. Example: a 300-point crop shown in a 150-point square gives
  // 0.5, so the photo is drawn at half size, shifted up and left by half the crop's origin.
  const double scale = square.width() / rect_.width();
  return Rect(square.minX() - rect_.minX() * scale, square.minY() - rect_.minY() * scale,
              photo_.width * scale, photo_.height * scale);
}

void SquareCrop::move(const Point& delta, const Rect& square) {
  if (!(rect_.width() > 0) || !(square.width() > 0)) return;
  if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
  // Photo points per screen point, the inverse of the scale in photoFrame.
  const double perPoint = rect_.width() / square.width();
  // The photo follows the finger, so the crop goes the other way.
  rect_.origin.x -= delta.x * perPoint;
  rect_.origin.y -= delta.y * perPoint;
  clampOrigin();
}

void SquareCrop::zoomBy(double factor, const Point& anchor, const Rect& square) {
  if (!(rect_.width() > 0) || !(square.width() > 0)) return;
  if (!std::isfinite(factor) || !(factor > 0)) return;
  if (!std::isfinite(anchor.x) || !std::isfinite(anchor.y)) return;
  // Example: side 300 with factor 2 gives 150, while factor 10 stops at 300/5 = 60 and factor 0.5
  // stops at 300.
  const double side = std::clamp(rect_.width() / factor, shortSide() / kMaxZoom, shortSide());
  // The photo point under the anchor stays under it.
  const double u = (anchor.x - square.minX()) / square.width();
  const double v = (anchor.y - square.minY()) / square.height();
  // u and v are the anchor's fraction across the square. fixed is the photo point at that fraction
  // of the old crop, and the new crop puts it at the same fraction of the new side.
  const Point fixed{rect_.minX() + u * rect_.width(), rect_.minY() + v * rect_.height()};
  rect_ = Rect(fixed.x - u * side, fixed.y - v * side, side, side);
  clampOrigin();
}

void SquareCrop::clampOrigin() {
  // std::max keeps the upper bound from going negative, so clamp never gets a high bound below its
  // low bound.
  rect_.origin.x = std::clamp(rect_.origin.x, 0.0, std::max(0.0, photo_.width - rect_.width()));
  rect_.origin.y = std::clamp(rect_.origin.y, 0.0, std::max(0.0, photo_.height - rect_.height()));
}

Rect SquareCrop::pixelRect(double scale) const {
  if (!(rect_.width() > 0) || !std::isfinite(scale) || !(scale > 0)) return Rect::zero();
  // The 1e-6 absorbs floating error, so a product that should be whole but lands a hair below it
  // does not lose a pixel.
  const double width = std::floor(photo_.width * scale + 1e-6);
  const double height = std::floor(photo_.height * scale + 1e-6);
  const double largest = std::min(width, height);
  if (largest < 1) return Rect::zero();
  // The side is at least one pixel and at most the photo's shorter pixel side; x and y are then
  // clamped so the square stays inside the pixel bounds.
  const double side = std::clamp(std::round(rect_.width() * scale), 1.0, largest);
  const double x = std::clamp(std::round(rect_.minX() * scale), 0.0, width - side);
  const double y = std::clamp(std::round(rect_.minY() * scale), 0.0, height - side);
  return Rect(x, y, side, side);
}

Image croppedToSquare(const Image& photo, const SquareCrop& crop) {
  const Rect pixels = crop.pixelRect(photo.scale());
  // An empty pixel rect, from having no crop or a bad scale, returns the photo unchanged.
  if (pixels.isEmpty()) return photo;
  const double scale = photo.scale();
  // cropped takes points, so the pixel rect is divided back by the scale.
  return cropped(photo, Rect(pixels.minX() / scale, pixels.minY() / scale, pixels.width() / scale,
                             pixels.height() / scale));
}

}  // namespace tz
