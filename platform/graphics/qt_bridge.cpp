/*
 * Connects this library's graphics types to Qt: colours, transforms, paths, bitmaps and fonts are
 * converted into their Qt equivalents. Text measuring and drawing go through TextLayout::make, and
 * text operations first require a running QGuiApplication. A tz Font becomes a QFont in three
 * steps. Its design picks a system or generic family and adds the app's preferred families. Its
 * size is rescaled by the screen's dots per inch. Its weight is mapped onto Qt's scale.
 * makeQtTextMeasurer hands out a TextMeasurer built on these same layouts.
 */
#include "graphics/detail/qt_bridge.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/error.h"
#include "graphics/font_families.h"
#include "graphics/text_measurer.h"

namespace tz::detail {
namespace {

// This floor applies to any size below it, and non-finite sizes are replaced by it.
constexpr double kMinimumFontSize = 0.01;

// Each tz weight maps to a distinct Qt weight in the same order: ultraLight becomes Thin, thin
// becomes ExtraLight, and so on up to Black.
QFont::Weight toQtWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return QFont::Thin;
    case FontWeight::thin:
      return QFont::ExtraLight;
    case FontWeight::light:
      return QFont::Light;
    case FontWeight::regular:
      return QFont::Normal;
    case FontWeight::medium:
      return QFont::Medium;
    case FontWeight::semibold:
      return QFont::DemiBold;
    case FontWeight::bold:
      return QFont::Bold;
    case FontWeight::heavy:
      return QFont::ExtraBold;
    case FontWeight::black:
      return QFont::Black;
  }
  // Reached only for a value outside the enumerators.
  return QFont::Normal;
}

class QtTextMeasurer : public TextMeasurer {
 public:
  FontMetrics metrics(const Font& font) const override {
    requireGuiApplication();
    const QFontMetricsF m(toQFont(font));
    // Qt reports descent as a positive distance below the baseline; here it is negated.
    return {m.ascent(), -m.descent(), m.leading(), m.capHeight(), m.xHeight()};
  }
  Size measure(const AttributedString& text, double maxWidth, int lineLimit) const override {
    return layoutSize(text, maxWidth, lineLimit);
  }
  double widestWord(const AttributedString& text) const override {
    // Wrapped at no width, each line holds one word.
    TextLayoutOptions options;
    options.width = 0;
    options.keepsWordsWhole = true;
    // The layout's width is that of its widest line.
    return TextLayout::make(text, options)->size().width;
  }
};

}  // namespace

void requireGuiApplication() {
  // The cast fails when there is no application, or when only a QCoreApplication is running.
  // Either case throws error 1 in the tz.graphics.text domain.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    throw Error::described("tz.graphics.text", 1,
                           "Text needs a running Qt application (QGuiApplication).");
  }
}

QImage wrapBitmap(const Bitmap& bitmap) {
  // The QImage reads the bitmap's bytes in place rather than copying them. The bitmap must
  // therefore outlive the image, and its bytes are taken to be premultiplied ARGB32.
  return QImage(bitmap.bytes.data(), bitmap.width, bitmap.height,
                static_cast<qsizetype>(bitmap.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
}

std::shared_ptr<Bitmap> bitmapFromQImage(const QImage& image) {
  // Returns null for a null image or when Bitmap::make fails. Rows are copied one at a time, each
  // for the bitmap's own row length.
  if (image.isNull()) return nullptr;
  const QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  auto bitmap = Bitmap::make(converted.width(), converted.height());
  if (!bitmap) return nullptr;
  for (int y = 0; y < converted.height(); ++y) {
    std::copy_n(converted.constScanLine(y), bitmap->bytesPerRow(),
                bitmap->bytes.data() + static_cast<std::size_t>(y) * bitmap->bytesPerRow());
  }
  return bitmap;
}

QImage uprightQImage(const Image& image) {
  // An image without a bitmap gives a null QImage. The `up` case returns the wrapped bytes
  // directly; every other orientation yields an image with its own pixels.
  if (!image.hasBitmap()) return QImage();
  const QImage raw = wrapBitmap(*image.bitmap());
  // Mirrored forms flip horizontally first, then turn like their plain form.
  int degrees = 0;
  bool mirror = false;
  switch (image.orientation()) {
    case ImageOrientation::up:
      return raw;
    case ImageOrientation::upMirrored:
      mirror = true;
      break;
    case ImageOrientation::down:
      degrees = 180;
      break;
    case ImageOrientation::downMirrored:
      degrees = 180;
      mirror = true;
      break;
    case ImageOrientation::left:
      degrees = -90;
      break;
    case ImageOrientation::leftMirrored:
      degrees = -90;
      mirror = true;
      break;
    case ImageOrientation::right:
      degrees = 90;
      break;
    case ImageOrientation::rightMirrored:
      degrees = 90;
      mirror = true;
      break;
  }
  QImage turned = mirror ? raw.mirrored(true, false) : raw.copy();
  if (degrees != 0) turned = turned.transformed(QTransform().rotate(degrees));
  // The conversion makes every image returned by this path premultiplied ARGB32, whatever format
  // the transform produced.
  return turned.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QColor toQColor(const Color& color) {
  // Each channel is handed to Qt as a float in its 0..1 range.
  return QColor::fromRgbF(static_cast<float>(color.red()), static_cast<float>(color.green()),
                          static_cast<float>(color.blue()), static_cast<float>(color.alpha()));
}

QTransform toQTransform(const AffineTransform& t) {
  // a, b, c, d, tx and ty fill Qt's m11, m12, m21, m22, dx and dy in that order.
  return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

QPainterPath toQPainterPath(const Path& path) {
  QPainterPath q;
  for (const PathElement& e : path.elements()) {
    const auto& p = e.points;
    switch (e.type) {
      case PathElement::Type::moveToPoint:
        q.moveTo(p[0].x, p[0].y);
        break;
      case PathElement::Type::addLineToPoint:
        q.lineTo(p[0].x, p[0].y);
        break;
      case PathElement::Type::addQuadCurveToPoint:
        // Points are stored control first, which is the same order quadTo and cubicTo take them.
        q.quadTo(p[0].x, p[0].y, p[1].x, p[1].y);
        break;
      case PathElement::Type::addCurveToPoint:
        q.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        break;
      case PathElement::Type::closeSubpath:
        q.closeSubpath();
        break;
    }
  }
  return q;
}

double textDotsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The function falls back to 96 when there is no primary screen, or when the screen reports a
  // non-positive resolution.
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96;
  return dpi > 0 ? dpi : 96;
}

// The chosen families first, then the colour emoji font, then the desktop
// font's own family; characters none of them has come from the fonts the
// desktop's font configuration finds for their script. The emoji font goes
// before the desktop font, whose black-and-white drawings of some emoji
// would be taken first, and after a chosen one, whose digits and signs it
// would otherwise draw. A family that is not installed is passed over.
void preferFamilies(QFont& q, const std::vector<std::string>& chosen) {
  // With no chosen families, the font keeps the family it already had.
  if (chosen.empty()) return;
  QStringList families;
  for (const auto& family : chosen) families << QString::fromStdString(family);
  families << QStringLiteral("Noto Color Emoji") << q.family();
  q.setFamilies(families);
}

QFont toQFont(const Font& font) {
  QFont q;
  // Serif uses the generic "serif" family and ignores the app's preferred families. Rounded is
  // treated exactly like standard.
  switch (font.design) {
    case FontDesign::monospaced:
      q = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      q.setStyleHint(QFont::Monospace);
      preferFamilies(q, fontFamilies().monospaced);
      break;
    case FontDesign::serif:
      q = QFont(QStringLiteral("serif"));
      q.setStyleHint(QFont::Serif);
      break;
    case FontDesign::standard:
    case FontDesign::rounded:
      q = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
      preferFamilies(q, fontFamilies().interface);
      break;
  }
  // After the non-finite fallback the size is clamped to 0.01..100000. At 96 dpi a size of 12
  // becomes 12 × 72 / 96 = 9 Qt points.
  const double size = std::isfinite(font.pointSize) ? font.pointSize : kMinimumFontSize;
  // Our points are pixels at scale 1; Qt points are 1/72 inch at the screen's resolution.
  q.setPointSizeF(std::clamp(size, kMinimumFontSize, 100000.0) * 72 / textDotsPerInch());
  q.setWeight(toQtWeight(font.weight));
  q.setItalic(font.italic);
  // Kerning is switched on for every font made here.
  q.setKerning(true);
  return q;
}

void drawAttributedString(QPainter& painter, const AttributedString& text, const Rect& rect,
                          UserInterfaceStyle style) {
  // Only the rect's width limits the layout. Lines are drawn from the rect's origin and may run
  // past its height.
  TextLayoutOptions options;
  options.width = rect.width();
  drawTextLayout(painter, *TextLayout::make(text, options), rect.origin, style);
}

// Keeps the style chosen at prepare time, so a later draw uses it whatever the style is by then.
struct PreparedText {
  std::shared_ptr<const TextLayout> layout;
  UserInterfaceStyle style;
};

std::shared_ptr<const PreparedText> prepareAttributedString(const AttributedString& text,
                                                            double maxWidth,
                                                            UserInterfaceStyle style) {
  TextLayoutOptions options;
  options.width = maxWidth;
  // The layout comes from the shared cache in TextLayout::make, and the result can be drawn again
  // without laying the text out anew.
  return std::make_shared<PreparedText>(PreparedText{TextLayout::make(text, options), style});
}

void drawPreparedText(QPainter& painter, const PreparedText& text, const Point& origin) {
  drawTextLayout(painter, *text.layout, origin, text.style);
}

// A line limit of 0 or less means no limit, because TextLayout::build clamps it to 0.
Size layoutSize(const AttributedString& text, double maxWidth, int lineLimit) {
  TextLayoutOptions options;
  options.width = maxWidth;
  options.lineLimit = lineLimit;
  return TextLayout::make(text, options)->size();
}

}  // namespace tz::detail

namespace tz {

std::shared_ptr<const TextMeasurer> makeQtTextMeasurer() {
  return std::make_shared<detail::QtTextMeasurer>();
}

}  // namespace tz
