#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// A square crop of a photo that the user moves and zooms. It is kept in the
// photo's points as shown upright, so the square on screen may change size
// without moving the crop. The crop always lies inside the photo: at zoom 1
// it is a square of the photo's short side, and zooming in shrinks it down
// to that side divided by kMaxZoom.
class SquareCrop {
 public:
  static constexpr double kMaxZoom = 5;

  SquareCrop() = default;
  // Zoom 1, centred on the photo.
  explicit SquareCrop(const Size& photo);

  const Size& photoSize() const { return photo_; }
  // The crop in the photo's points.
  const Rect& rect() const { return rect_; }
  double zoom() const;

  // Where the photo lies when its crop fills `square`.
  Rect photoFrame(const Rect& square) const;
  // Moves the photo under `square` by `delta` (screen points); the photo
  // stops where it would leave part of the square uncovered.
  void move(const Point& delta, const Rect& square);
  // Zooms by `factor` (above 1 magnifies) keeping the photo still under
  // `anchor` (screen points), within zoom 1 ... kMaxZoom.
  void zoomBy(double factor, const Point& anchor, const Rect& square);

  // The crop in whole pixels of the upright photo at `scale` pixels per
  // point: square, at least one pixel, inside the photo.
  Rect pixelRect(double scale) const;

 private:
  void clampOrigin();
  double shortSide() const;

  Size photo_;
  Rect rect_;
};

// The part of `photo` inside the crop: a square, with the photo's scale and
// orientation.
Image croppedToSquare(const Image& photo, const SquareCrop& crop);

}  // namespace tz
