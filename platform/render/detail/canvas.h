#pragma once

// Qt helpers shared by the renderers of this library (its .cpp files only).
// Qt types are forward-declared so no Qt header leaks from here.

#include <cstdint>
#include <vector>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/path.h"

class QImage;
class QPainter;
class QPainterPath;
class QPoint;
class QRect;
class QSize;

namespace tz::render_support {

// A transparent premultiplied ARGB canvas whose resolution matches the one
// text is laid out for, so text drawn on it has the measured size.
QImage makeCanvas(int width, int height);
// Gives a canvas the resolution text is laid out for (with a Qt application).
void matchTextResolution(QImage& image);
// The pixels of a snapshot of `size` points at `scale` pixels per point.
// Throws Error for a scale that is not a positive number, a size without a
// whole pixel, or one too large to hold; needs a Qt application.
QSize snapshotPixelSize(const Size& size, double scale);
// A canvas for a snapshot of that size; throws as snapshotPixelSize does.
QImage snapshotCanvas(const Size& size, double scale);
// Antialiasing and smooth image scaling.
void prepare(QPainter& painter);
// Whether this is the Qt application's thread, whose caches it may use.
bool onInterfaceThread();

// A rectangle with its corner radius cut to half the shorter side.
QPainterPath roundedRect(const Rect& rect, double radius);
// Intersects the painter's clip with the path (in the painter's coordinates).
void clipTo(QPainter& painter, const QPainterPath& path);

// Blurs premultiplied pixels in place: three box passes each way, which
// approximate a Gaussian blur of about `radius` pixels.
void blur(QImage& image, double radius);
// The same for the backdrop of a blur view: a wide blur runs on a picture
// reduced by up to four times (blocks counted from the top-left) and is
// scaled back up, which looks the same and costs a fraction.
void backdropBlur(QImage& image, double radius);
// The pixels inside `part` of backdropBlur run on the `area` of `image` (both
// in its pixels), worked out from no more than `part` grown by the blur's
// reach: a band of a wide blur costs what the band needs. Null when `part`
// misses the area. `read`, when given, receives the pixels it read.
QImage backdropBlurPart(const QImage& image, const QRect& area, const QRect& part, double radius,
                        QRect* read = nullptr);
// How far (pixels, either way along each axis) a pixel of backdropBlur's
// result reads from its source; pixels farther from a change keep their value.
int backdropBlurReach(double radius);
// The smallest rectangle holding every pixel that is not fully transparent;
// empty when there is none.
QRect opaqueBounds(const QImage& image);

// The image's upright pixels.
QImage uprightPixels(const Image& image);
// The image's alpha filled with one colour (template images, symbols).
QImage tinted(const Image& image, const Color& color);
// The shadow of drawn pixels: their alpha in `color`, blurred by `radius`;
// `origin` receives where its top-left corner lies on the image. Null when
// nothing is drawn.
QImage shadowOf(const QImage& image, const Color& color, double radius, QPoint& origin);

// PNG bytes of a canvas; throws Error when encoding fails.
std::vector<std::uint8_t> pngBytes(const QImage& image);
// The canvas as an image of the graphics library, with a scale.
Image toImage(const QImage& image, double scale);

}  // namespace tz::render_support
