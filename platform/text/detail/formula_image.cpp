/*
 * Turns a MathJax SVG formula into a one-colour image measured in points. The viewBox and the font
 * size give the width, ascent and descent. The pixel size then follows from pixelsPerPoint and is
 * capped, and the SVG is drawn and recoloured. Any failure throws a TexRenderer error with the
 * drawingFailed code.
 */
#include "text/detail/formula_image.h"

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <regex>

#include "foundation/decimal_number.h"
#include "graphics/detail/qt_bridge.h"

namespace tz::detail {
namespace {

// Limit for either side in pixels; a larger formula throws before any image is allocated.
constexpr int kMaxPixels = 8192;

[[noreturn]] void fail(const std::string& message) {
  throw Error::described(TexRenderer::kErrorDomain, TexRenderer::drawingFailed, message);
}

// MathJax's viewBox is in thousandths of an em with y = 0 on the baseline.
struct ViewBox {
  double x = 0, y = 0, width = 0, height = 0;
};

// Only the text before the first '>' is searched, so only the opening tag's viewBox counts; with
// no '>', npos makes substr take the whole string.
ViewBox viewBoxOf(const std::string& svg) {
  static const std::regex pattern(
      R"re(viewBox="\s*(-?[0-9.]+)\s+(-?[0-9.]+)\s+([0-9.]+)\s+([0-9.]+)\s*")re");
  std::smatch match;
  const std::size_t end = svg.find('>');
  const std::string head = svg.substr(0, end);
  if (!std::regex_search(head, match, pattern)) fail("The formula has no size.");
  double numbers[4];
  for (int i = 0; i < 4; ++i) {
    auto number = decimalNumber(match[i + 1].str());
    if (!number) fail("The formula has no size.");
    numbers[i] = *number;
  }
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

}  // namespace

TexImage drawFormulaSvg(const std::string& svg, double fontSize, const Color& color,
                        double pixelsPerPoint) {
  const ViewBox box = viewBoxOf(svg);
  // Example: a font size of 12 gives 0.012 points per unit, so a viewBox of "0 -750 2000 1000"
  // yields a width of 24, an ascent of 9 and a descent of 3 points.
  const double pointsPerUnit = fontSize / 1000;
  TexImage result;
  result.width = box.width * pointsPerUnit;
  result.ascent = -box.y * pointsPerUnit;
  result.descent = (box.y + box.height) * pointsPerUnit;

  // Partial pixels round up, and each side is at least one pixel, so an empty formula still gives
  // a valid image.
  const int pixelWidth = std::max(1, static_cast<int>(std::ceil(result.width * pixelsPerPoint)));
  const int pixelHeight =
      std::max(1, static_cast<int>(std::ceil(result.height() * pixelsPerPoint)));
  if (pixelWidth > kMaxPixels || pixelHeight > kMaxPixels) fail("The formula is too large.");

  QSvgRenderer renderer(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  if (!renderer.isValid()) fail("The formula's drawing could not be read.");
  QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The target rectangle uses the unrounded size, so a fractional last pixel may be only partly
    // covered.
    renderer.render(&painter,
                    QRectF(0, 0, result.width * pixelsPerPoint, result.height() * pixelsPerPoint));
    // Drawn as a template: every covered pixel takes the requested colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), toQColor(color));
  }
  result.image = Image(bitmapFromQImage(image), pixelsPerPoint);
  return result;
}

}  // namespace tz::detail
