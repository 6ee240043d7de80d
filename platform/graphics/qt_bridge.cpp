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
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/error.h"
#include "graphics/text_measurer.h"

namespace tz::detail {
namespace {

constexpr double kMinimumFontSize = 0.01;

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
  return QFont::Normal;
}

Font defaultFont() { return Font::systemFont(AttributedString::kDefaultFontSize); }

// One paragraph of laid-out text (lines positioned from y = 0).
struct Paragraph {
  std::unique_ptr<QTextLayout> layout;
  ParagraphStyle style;
  double height = 0;
  double width = 0;
};

struct Layout {
  std::vector<Paragraph> paragraphs;
  double width = 0;
  double height = 0;
};

Qt::Alignment toQtAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::center:
      return Qt::AlignHCenter;
    case TextAlignment::right:
      return Qt::AlignRight;
    case TextAlignment::justified:
      return Qt::AlignJustify;
    case TextAlignment::natural:
    case TextAlignment::left:
      return Qt::AlignLeft;
  }
  return Qt::AlignLeft;
}

QTextCharFormat charFormat(const TextAttributes& attributes, UserInterfaceStyle style) {
  QTextCharFormat format;
  QFont font = toQFont(attributes.font.value_or(defaultFont()));
  if (attributes.kern && std::isfinite(*attributes.kern)) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, *attributes.kern);
  }
  format.setFont(font);
  if (attributes.kern && std::isfinite(*attributes.kern)) {
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(*attributes.kern);
  }
  format.setForeground(
      toQColor(attributes.foregroundColor.value_or(Color::black()).resolved(style)));
  return format;
}

Layout layOut(const AttributedString& text, double maxWidth, UserInterfaceStyle style) {
  requireGuiApplication();
  if (text.empty()) return {};
  // The whole text in UTF-16 with each run's range in it.
  QString all;
  struct Range {
    int start;
    int length;
    TextAttributes attributes;
  };
  std::vector<Range> ranges;
  for (const AttributedString::Run& run : text.runs()) {
    const QString piece =
        QString::fromUtf8(text.string().data() + run.location, static_cast<qsizetype>(run.length));
    ranges.push_back(
        {static_cast<int>(all.size()), static_cast<int>(piece.size()), run.attributes});
    all += piece;
  }
  const bool wraps = std::isfinite(maxWidth) && maxWidth >= 0;
  const double lineWidth = wraps ? maxWidth : 1e9;

  Layout result;
  int start = 0;
  while (true) {
    int end = static_cast<int>(all.indexOf(QChar('\n'), start));
    const bool last = end < 0;
    if (last) end = static_cast<int>(all.size());
    Paragraph paragraph;
    TextAttributes first;
    QList<QTextLayout::FormatRange> formats;
    for (const Range& range : ranges) {
      const int s = std::max(range.start, start);
      const int e = std::min(range.start + range.length, end);
      if (range.start <= start && start < range.start + range.length) first = range.attributes;
      if (s >= e) continue;
      formats.append({s - start, e - s, charFormat(range.attributes, style)});
    }
    if (end == start && start > 0) first = text.attributesAt(text.length() - 1);
    paragraph.style = first.paragraphStyle.value_or(ParagraphStyle{});
    QFont baseFont = charFormat(first, style).font();
    // Laid out for the screen resolution, which fonts are sized against.
    paragraph.layout = std::make_unique<QTextLayout>(all.mid(start, end - start), baseFont);
    paragraph.layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(wraps ? toQtAlignment(paragraph.style.alignment) : Qt::AlignLeft);
    paragraph.layout->setTextOption(option);
    paragraph.layout->setCacheEnabled(true);
    paragraph.layout->beginLayout();
    double y = 0;
    bool firstLine = true;
    while (true) {
      QTextLine line = paragraph.layout->createLine();
      if (!line.isValid()) break;
      line.setLineWidth(lineWidth);
      if (!firstLine) y += paragraph.style.lineSpacing;
      firstLine = false;
      line.setPosition(QPointF(0, y));
      y += line.height();
      paragraph.width = std::max(paragraph.width, line.naturalTextWidth());
    }
    paragraph.layout->endLayout();
    paragraph.height = y;
    result.width = std::max(result.width, paragraph.width);
    result.paragraphs.push_back(std::move(paragraph));
    if (last) break;
    start = end + 1;
  }
  for (std::size_t i = 0; i < result.paragraphs.size(); ++i) {
    if (i > 0) result.height += result.paragraphs[i - 1].style.lineSpacing;
    result.height += result.paragraphs[i].height;
  }
  return result;
}

class QtTextMeasurer : public TextMeasurer {
 public:
  FontMetrics metrics(const Font& font) const override {
    requireGuiApplication();
    const QFontMetricsF m(toQFont(font));
    return {m.ascent(), -m.descent(), m.leading(), m.capHeight(), m.xHeight()};
  }
  Size measure(const AttributedString& text, double maxWidth) const override {
    return layoutSize(text, maxWidth);
  }
};

}  // namespace

void requireGuiApplication() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
    throw Error::described("tz.graphics.text", 1,
                           "Text needs a running Qt application (QGuiApplication).");
  }
}

QImage wrapBitmap(const Bitmap& bitmap) {
  return QImage(bitmap.bytes.data(), bitmap.width, bitmap.height,
                static_cast<qsizetype>(bitmap.bytesPerRow()), QImage::Format_ARGB32_Premultiplied);
}

std::shared_ptr<Bitmap> bitmapFromQImage(const QImage& image) {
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
  return turned.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QColor toQColor(const Color& color) {
  return QColor::fromRgbF(static_cast<float>(color.red()), static_cast<float>(color.green()),
                          static_cast<float>(color.blue()), static_cast<float>(color.alpha()));
}

QTransform toQTransform(const AffineTransform& t) {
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
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96;
  return dpi > 0 ? dpi : 96;
}

QFont toQFont(const Font& font) {
  QFont q;
  switch (font.design) {
    case FontDesign::monospaced:
      q = QFontDatabase::systemFont(QFontDatabase::FixedFont);
      q.setStyleHint(QFont::Monospace);
      break;
    case FontDesign::serif:
      q = QFont(QStringLiteral("serif"));
      q.setStyleHint(QFont::Serif);
      break;
    case FontDesign::standard:
    case FontDesign::rounded:
      q = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
      break;
  }
  const double size = std::isfinite(font.pointSize) ? font.pointSize : kMinimumFontSize;
  // Our points are pixels at scale 1; Qt points are 1/72 inch at the screen's resolution.
  q.setPointSizeF(std::clamp(size, kMinimumFontSize, 100000.0) * 72 / textDotsPerInch());
  q.setWeight(toQtWeight(font.weight));
  q.setItalic(font.italic);
  q.setKerning(true);
  return q;
}

void drawAttributedString(QPainter& painter, const AttributedString& text, const Rect& rect,
                          UserInterfaceStyle style) {
  const Layout layout = layOut(text, rect.width(), style);
  double y = rect.minY();
  for (const Paragraph& paragraph : layout.paragraphs) {
    paragraph.layout->draw(&painter, QPointF(rect.minX(), y));
    y += paragraph.height + paragraph.style.lineSpacing;
  }
}

struct PreparedText {
  Layout layout;
};

std::shared_ptr<const PreparedText> prepareAttributedString(const AttributedString& text,
                                                            double maxWidth,
                                                            UserInterfaceStyle style) {
  auto prepared = std::make_shared<PreparedText>();
  prepared->layout = layOut(text, maxWidth, style);
  return prepared;
}

void drawPreparedText(QPainter& painter, const PreparedText& text, const Point& origin) {
  double y = origin.y;
  for (const Paragraph& paragraph : text.layout.paragraphs) {
    paragraph.layout->draw(&painter, QPointF(origin.x, y));
    y += paragraph.height + paragraph.style.lineSpacing;
  }
}

Size layoutSize(const AttributedString& text, double maxWidth) {
  const Layout layout = layOut(text, maxWidth, UserInterfaceStyle::unspecified);
  return {layout.width, layout.height};
}

}  // namespace tz::detail

namespace tz {

std::shared_ptr<const TextMeasurer> makeQtTextMeasurer() {
  return std::make_shared<detail::QtTextMeasurer>();
}

}  // namespace tz
