#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>
#include <memory>
#include <optional>

#include "graphics/color.h"
#include "graphics/image.h"

class QPainter;

namespace tz::render_support {

// What a drawn picture was made from, to find it again: the image's bitmap
// and orientation, and the tint laid over it.
struct ImageIdentity {
  std::weak_ptr<const Bitmap> bitmap;
  ImageOrientation orientation = ImageOrientation::up;
  std::optional<Color> tint;
};

// Draws the `source` part of `pixels` into `target` through the painter's
// transform. Qt samples a resized or turned picture from where the clip or
// the surface's edge cuts it, so a partial redraw would differ from a whole
// one by a shade. Such a picture, cut, is resampled on its own (as far as
// `stableBounds` (device pixels), the same for every draw of a frame, reach)
// and copied in unscaled, which matches a draw that nothing cuts.
// `shapedClip`: a clip other than rectangles applies (the picture is then
// taken as cut wherever it lies).
void drawImageStably(QPainter& painter, const QImage& pixels, const ImageIdentity& identity,
                     const QRectF& target, const QRectF& source, const QRect& stableBounds,
                     bool shapedClip);

}  // namespace tz::render_support
