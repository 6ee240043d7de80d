/*
 * Paints a laid-out text with a QPainter and collects its glyph runs. drawTextLayout makes sure
 * the lines exist and skips lines, and segments of long lines, that fall outside the painter's
 * clip. For each segment it draws, it asks the Impl for the placed Qt line. forEachSpan then maps
 * the text's spans onto that line in the piece's own units, so backgrounds, glyphs, decorations
 * and images are drawn span by span. glyphRunsOf walks every line and segment the same way, with
 * no clip.
 */
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "graphics/detail/qt_bridge.h"
#include "graphics/detail/text_layout_impl.h"

namespace tz::detail {
namespace {

using Impl = TextLayout::Impl;

// The first line that may reach into the clip: lines stack downward, so
// with many it is looked up.
std::size_t firstLineIn(const Impl& impl, const QRectF& clip, bool many) {
  // Without a clip, or with 256 lines or fewer, the caller's linear scan starts at the first line.
  if (clip.isNull() || !many) return 0;
  // Lines stack downward in order, so lower_bound finds the first whose bottom reaches the clip's
  // top: with 20-point lines and a clip top of 45, the lines end at 20, 40 and 60, and the result
  // is 2.
  const auto found =
      std::lower_bound(impl.lines.begin(), impl.lines.end(), clip.top(),
                       [](const TextLine& line, double top) { return line.frame.maxY() < top; });
  return static_cast<std::size_t>(found - impl.lines.begin());
}

// Whether segment `k` of line `i` (a stretch of a long line) lies outside the clip.
bool segmentOutside(const Impl& impl, std::size_t i, std::uint32_t k, const QRectF& clip) {
  // A line with one segment is judged only by the whole-line test in drawTextLayout.
  if (clip.isNull() || impl.refs[i].segments <= 1) return false;
  const Piece& piece = *impl.runs[impl.segmentOf(i, k).run].piece;
  const double left = impl.dxOf(i, k) + piece.stretchStart;
  // The right edge takes the wider of the stretch's advance and its first Qt line's width, and
  // each side has one point of slack.
  const double right =
      left + std::max(piece.stretchAdvance, piece.lines.front().natural + piece.stretchStart);
  return right < clip.left() - 1 || left > clip.right() + 1;
}

// Visits the spans shown on a placed Qt line with their units local to its piece.
template <typename Visit>
void forEachSpan(const Impl& impl, const Impl::Placed& placed, Visit&& visit) {
  // Spans count units across the whole text, while the Qt line counts from its piece, so bounds
  // move by unitBase in and out; contentTo leaves out a trailing line separator.
  const int base = placed.unitBase;
  const int lineStart = base + placed.info->from;
  const int lineEnd = base + placed.info->contentTo;
  for (std::size_t s = impl.spanAt(lineStart);
       s < impl.spans.size() && impl.spans[s].start < lineEnd; ++s) {
    const int a = std::max(impl.spans[s].start, lineStart);
    const int b = std::min(impl.spans[s].end, lineEnd);
    // Clipping a span to the line may leave nothing of it; empty ranges are skipped.
    if (a < b) visit(impl.spans[s], a - base, b - base);
  }
}

void drawBackground(QPainter& painter, const QTextLine& line, const TextLine& shown,
                    const Impl::Span& span, int a, int b, UserInterfaceStyle style) {
  if (!span.attributes.backgroundColor) return;
  const QFontMetricsF metrics(span.font);
  // In right-to-left text x2 can lie left of x1, hence min and abs.
  const double x1 = line.cursorToX(a);
  const double x2 = line.cursorToX(b);
  // A positive baselineOffset raises the run, and y grows downward.
  const double baseline = shown.baseline - span.attributes.baselineOffset;
  painter.fillRect(QRectF(std::min(x1, x2), baseline - metrics.ascent(), std::abs(x2 - x1),
                          metrics.ascent() + metrics.descent()),
                   toQColor(span.attributes.backgroundColor->resolved(style)));
}

void drawAttachment(QPainter& painter, const QTextLine& line, const TextLine& shown,
                    const TextAttachment& attachment, int a, int b) {
  const QImage pixels = uprightQImage(attachment.image);
  if (pixels.isNull()) return;
  // Each unit of the run is one stretched no-break space, so each unit draws its own copy of the
  // image at its x.
  for (int unit = a; unit < b; ++unit) {
    const double x = line.cursorToX(unit);
    painter.drawImage(QRectF(x, shown.baseline - attachment.baselineOffset - attachment.size.height,
                             attachment.size.width, attachment.size.height),
                      pixels);
  }
}

void drawGlyphs(QPainter& painter, const QTextLine& line, const TextLine& shown,
                const Impl::Span& span, int a, int b, UserInterfaceStyle style) {
  const TextAttributes& attributes = span.attributes;
  if (attributes.attachment) {
    drawAttachment(painter, line, shown, *attributes.attachment, a, b);
    return;
  }
  // foregroundColor is always set here, because span attributes come filled by withDefaults.
  const QColor color = toQColor(attributes.foregroundColor->resolved(style));
  painter.setPen(color);
  const QPointF shift(0, -attributes.baselineOffset);
  for (const QGlyphRun& run : line.glyphRuns(a, b - a)) painter.drawGlyphRun(shift, run);
  if (!attributes.underline && !attributes.strikethrough) return;
  const double x1 = line.cursorToX(a);
  const double x2 = line.cursorToX(b);
  const QFontMetricsF metrics(span.font);
  // A font with a hairline width still gets a line at least one pixel thick.
  const double thickness = std::max(1.0, metrics.lineWidth());
  const double baseline = shown.baseline - attributes.baselineOffset;
  const double left = std::min(x1, x2);
  const double width = std::abs(x2 - x1);
  if (attributes.underline)
    painter.fillRect(QRectF(left, baseline + metrics.underlinePos(), width, thickness), color);
  if (attributes.strikethrough)
    painter.fillRect(
        QRectF(left, baseline - metrics.strikeOutPos() - thickness / 2, width, thickness), color);
}

// Segment `k` of line `i`: backgrounds behind everything on it, then the rest.
void drawSegment(QPainter& painter, const Impl& impl, std::size_t i, std::uint32_t k,
                 UserInterfaceStyle style) {
  const TextLine& shown = impl.lines[i];
  const Impl::Placed placed = impl.place(i, k);
  // Backgrounds get a pass of their own, so a later span's background cannot cover an earlier
  // span's glyphs.
  forEachSpan(impl, placed, [&](const Impl::Span& span, int a, int b) {
    drawBackground(painter, placed.line, shown, span, a, b, style);
  });
  forEachSpan(impl, placed, [&](const Impl::Span& span, int a, int b) {
    drawGlyphs(painter, placed.line, shown, span, a, b, style);
  });
}

}  // namespace

void drawTextLayout(QPainter& painter, const TextLayout& layout, Point origin,
                    UserInterfaceStyle style) {
  const Impl& impl = layout.impl();
  if (impl.text.empty()) return;
  // Makes the lines if the layout was only measured so far; refs and lines are indexed together
  // below.
  impl.shown();
  painter.save();
  painter.translate(origin.x, origin.y);
  // The clip is read after the translation, so it is in the layout's coordinates.
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  const bool many = impl.lines.size() > 256;
  for (std::size_t i = firstLineIn(impl, clip, many); i < impl.refs.size(); ++i) {
    const TextLine& shown = impl.lines[i];
    if (!clip.isNull() && (shown.frame.maxY() < clip.top() || shown.frame.minY() > clip.bottom())) {
      // With many lines, the first line below the clip ends the loop; with few lines, every line
      // is tested.
      if (many && shown.frame.minY() > clip.bottom()) break;
      continue;
    }
    for (std::uint32_t k = 0; k < impl.refs[i].segments; ++k) {
      if (!segmentOutside(impl, i, k, clip)) drawSegment(painter, impl, i, k, style);
    }
  }
  painter.restore();
}

std::vector<QGlyphRun> glyphRunsOf(const TextLayout& layout) {
  const Impl& impl = layout.impl();
  std::vector<QGlyphRun> runs;
  if (impl.text.empty()) return runs;
  impl.shown();
  for (std::size_t i = 0; i < impl.refs.size(); ++i) {
    for (std::uint32_t k = 0; k < impl.refs[i].segments; ++k) {
      const Impl::Placed placed = impl.place(i, k);
      forEachSpan(impl, placed, [&](const Impl::Span& span, int a, int b) {
        // Image spans are skipped: their units are no-break spaces that only hold the image's
        // room.
        if (span.attributes.attachment) return;
        for (const QGlyphRun& run : placed.line.glyphRuns(a, b - a)) runs.push_back(run);
      });
    }
  }
  return runs;
}

}  // namespace tz::detail
