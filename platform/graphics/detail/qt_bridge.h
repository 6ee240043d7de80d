#pragma once

// Conversions between the graphics types and Qt's, for the .cpp files of the
// platform libraries that draw with Qt (graphics and render). Qt types are
// forward-declared so no Qt header leaks from here.

#include <memory>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/bitmap.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/path.h"
#include "graphics/text_layout.h"

class QColor;
class QFont;
class QGlyphRun;
class QImage;
class QPainter;
class QPainterPath;
class QTransform;

namespace tz::detail {

// A QImage that shares the bitmap's memory (valid while the bitmap lives).
QImage wrapBitmap(const Bitmap& bitmap);
// A bitmap copied from a QImage of any format.
std::shared_ptr<Bitmap> bitmapFromQImage(const QImage& image);
// The upright pixels of an image as a QImage (a copy when turning is needed).
QImage uprightQImage(const Image& image);

QColor toQColor(const Color& color);
QTransform toQTransform(const AffineTransform& t);
QPainterPath toQPainterPath(const Path& path);
QFont toQFont(const Font& font);

// Lays out and draws text with its top-left at `rect`'s origin in the
// painter's current coordinates, wrapping at the rect's width (infinite: no
// wrapping) and aligning lines by their paragraph style.
void drawAttributedString(QPainter& painter, const AttributedString& text, const Rect& rect,
                          UserInterfaceStyle style);
// Draws a layout with the top-left of its box at `origin`: run backgrounds,
// then glyphs in their colours, inline images, underlines and strikethroughs.
// Lines outside the painter's clip are skipped.
void drawTextLayout(QPainter& painter, const TextLayout& layout, Point origin,
                    UserInterfaceStyle style);
// The glyph runs a layout's lines draw, placed as drawn, images left out:
// the fonts shaping picked for each stretch of the text and their glyphs.
std::vector<QGlyphRun> glyphRunsOf(const TextLayout& layout);
// Text laid out once, to be drawn many times (renderers cache it until the
// text, width or style changes).
struct PreparedText;
std::shared_ptr<const PreparedText> prepareAttributedString(const AttributedString& text,
                                                            double maxWidth,
                                                            UserInterfaceStyle style);
// Draws prepared text with its top-left at `origin` (painter coordinates).
void drawPreparedText(QPainter& painter, const PreparedText& text, const Point& origin);
// The laid-out size of the text wrapped at maxWidth, of its first lineLimit
// lines (0: all).
Size layoutSize(const AttributedString& text, double maxWidth, int lineLimit = 0);

// The resolution text is laid out for; paint devices that draw text use it.
double textDotsPerInch();

// A Qt application must exist before fonts are used; throws Error otherwise.
void requireGuiApplication();

}  // namespace tz::detail
