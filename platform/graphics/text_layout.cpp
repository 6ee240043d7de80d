#include "graphics/text_layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <list>
#include <mutex>

#include "graphics/detail/qt_bridge.h"
#include "graphics/utf8.h"

namespace tz {
namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kObjectReplacement = 0xFFFC;
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// Lines never grow past what Qt's fixed-point positions hold.
constexpr double kUnboundedWidth = 1e7;
// How much of a selected line break shows.
constexpr double kLineBreakSelectionWidth = 4;

Font defaultFont() { return Font::systemFont(AttributedString::kDefaultFontSize); }

TextAttributes withDefaults(TextAttributes attributes, const TextAttributes& defaults) {
  if (!attributes.font) attributes.font = defaults.font.value_or(defaultFont());
  if (!attributes.foregroundColor)
    attributes.foregroundColor = defaults.foregroundColor.value_or(Color::black());
  if (!attributes.backgroundColor) attributes.backgroundColor = defaults.backgroundColor;
  if (!attributes.paragraphStyle) attributes.paragraphStyle = defaults.paragraphStyle;
  if (!attributes.kern) attributes.kern = defaults.kern;
  return attributes;
}

QFont spanFont(const TextAttributes& attributes) {
  QFont font = detail::toQFont(*attributes.font);
  if (attributes.kern && std::isfinite(*attributes.kern))
    font.setLetterSpacing(QFont::AbsoluteSpacing, *attributes.kern);
  return font;
}

bool isLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

double alignmentFactor(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::center:
      return 0.5;
    case TextAlignment::right:
      return 1;
    case TextAlignment::natural:
    case TextAlignment::left:
    case TextAlignment::justified:
      break;
  }
  return 0;
}

}  // namespace

struct TextLayout::Impl {
  // A run of the shown text in UTF-16 units, with its attributes completed.
  struct Span {
    int start = 0;
    int end = 0;
    TextAttributes attributes;
    QFont font;
  };

  AttributedString text;
  TextLayoutOptions options;
  bool truncated = false;
  std::size_t visibleLength = 0;
  QString qtext;
  std::vector<std::uint32_t> unitToByte;  // one per UTF-16 unit, plus the end
  std::vector<Span> spans;
  std::unique_ptr<QTextLayout> layout;
  std::vector<TextLine> lines;
  Size size;

  int unitOf(std::size_t offset) const {
    offset = std::min(offset, text.length());
    const auto found =
        std::lower_bound(unitToByte.begin(), unitToByte.end(), static_cast<std::uint32_t>(offset));
    return static_cast<int>(found - unitToByte.begin());
  }
  std::size_t byteOf(int unit) const {
    unit = std::clamp(unit, 0, static_cast<int>(unitToByte.size()) - 1);
    return unitToByte[static_cast<std::size_t>(unit)];
  }
  // The first span that ends after `unit`.
  std::size_t spanAt(int unit) const {
    const auto found = std::upper_bound(spans.begin(), spans.end(), unit,
                                        [](int u, const Span& span) { return u < span.end; });
    return static_cast<std::size_t>(found - spans.begin());
  }
  // The end of a line's text without its line break.
  int contentEnd(const QTextLine& line) const {
    int end = line.textStart() + line.textLength();
    if (end > line.textStart() && qtext.at(end - 1) == QChar(kLineSeparator)) --end;
    return end;
  }
  std::size_t lineAtY(double y) const {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (y < lines[i].frame.maxY()) return i;
    }
    return lines.size() - 1;
  }

  void build(const AttributedString& shown);
  // Lays out at most `limit` lines (0: all); true when text was left over.
  bool layOutLines(int limit);
  double lineWidth() const {
    return std::isfinite(options.width) && options.width >= 0 ? options.width : kUnboundedWidth;
  }
};

void TextLayout::Impl::build(const AttributedString& shown) {
  text = shown;
  const std::string& s = text.string();
  qtext = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
  unitToByte.clear();
  unitToByte.reserve(static_cast<std::size_t>(qtext.size()) + 1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!isLeadByte(s[i])) continue;
    const auto lead = static_cast<unsigned char>(s[i]);
    unitToByte.push_back(static_cast<std::uint32_t>(i));
    if (lead >= 0xF0) unitToByte.push_back(static_cast<std::uint32_t>(i));  // surrogate pair
  }
  // A final line break opens an empty last line: a zero-width space holds it.
  const bool endsWithBreak = !s.empty() && s.back() == '\n';
  if (endsWithBreak) {
    qtext += QChar(kZeroWidthSpace);
    unitToByte.push_back(static_cast<std::uint32_t>(s.size()));
  }
  unitToByte.push_back(static_cast<std::uint32_t>(s.size()));
  // Line breaks become line separators so that one layout holds all the
  // text; images take the room of a no-break space stretched to their width.
  QChar* units = qtext.data();
  for (qsizetype i = 0; i < qtext.size(); ++i) {
    if (units[i] == QChar(u'\n')) units[i] = QChar(kLineSeparator);
  }
  spans.clear();
  QList<QTextLayout::FormatRange> formats;
  for (const AttributedString::Run& run : text.runs()) {
    Span span;
    span.start = unitOf(run.location);
    span.end = unitOf(run.location + run.length);
    span.attributes = withDefaults(run.attributes, options.defaults);
    span.font = spanFont(span.attributes);
    QTextCharFormat format;
    format.setFont(span.font);
    if (span.attributes.attachment) {
      for (int i = span.start; i < span.end; ++i) {
        if (units[i] == QChar(kObjectReplacement)) units[i] = QChar(kNoBreakSpace);
      }
      const double advance = QFontMetricsF(span.font).horizontalAdvance(QChar(kNoBreakSpace));
      format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
      format.setFontLetterSpacing(std::max(0.0, span.attributes.attachment->size.width) - advance);
    }
    formats.append({span.start, span.end - span.start, format});
    spans.push_back(std::move(span));
  }
  if (endsWithBreak && !formats.isEmpty()) ++formats.last().length;
  layout = std::make_unique<QTextLayout>(
      qtext, spans.empty() ? detail::toQFont(options.defaults.font.value_or(defaultFont()))
                           : spans.front().font);
  layout->setFormats(formats);
  QTextOption option;
  const bool wraps = std::isfinite(options.width) && options.width >= 0;
  option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  option.setAlignment(Qt::AlignLeft);
  layout->setTextOption(option);
  layout->setCacheEnabled(true);
}

bool TextLayout::Impl::layOutLines(int limit) {
  lines.clear();
  layout->beginLayout();
  std::vector<QTextLine> created;
  bool leftOver = false;
  while (true) {
    if (limit > 0 && static_cast<int>(created.size()) == limit) {
      const QTextLine last = created.back();
      leftOver = last.textStart() + last.textLength() < qtext.size();
      break;
    }
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth());
    created.push_back(line);
  }
  layout->endLayout();

  double widest = 0;
  for (const QTextLine& line : created) widest = std::max(widest, line.naturalTextWidth());
  const double boxWidth =
      std::isfinite(options.width) && options.width >= 0 ? options.width : widest;
  double y = 0;
  double spacing = 0;
  std::size_t spanIndex = 0;
  for (std::size_t i = 0; i < created.size(); ++i) {
    QTextLine& line = created[i];
    const int start = line.textStart();
    const int end = start + line.textLength();
    // Images and raised or lowered runs may need more room than the font.
    double ascent = line.ascent();
    double descent = line.descent();
    while (spanIndex < spans.size() && spans[spanIndex].end <= start) ++spanIndex;
    for (std::size_t k = spanIndex; k < spans.size() && spans[k].start < end; ++k) {
      const TextAttributes& a = spans[k].attributes;
      if (a.attachment) {
        ascent = std::max(ascent, a.attachment->size.height + a.attachment->baselineOffset);
        descent = std::max(descent, -a.attachment->baselineOffset);
      } else if (a.baselineOffset != 0) {
        const QFontMetricsF metrics(spans[k].font);
        ascent = std::max(ascent, metrics.ascent() + a.baselineOffset);
        descent = std::max(descent, metrics.descent() - a.baselineOffset);
      }
    }
    const double extraAbove = ascent - line.ascent();
    const double extraBelow = descent - line.descent();
    const double height = line.height() + extraAbove + extraBelow;
    if (i > 0) y += spacing;
    const TextAttributes startAttributes =
        spanIndex < spans.size() ? spans[spanIndex].attributes : options.defaults;
    const ParagraphStyle style = startAttributes.paragraphStyle.value_or(ParagraphStyle{});
    spacing = style.lineSpacing;
    const double natural = line.naturalTextWidth();
    const double x = std::max(
        0.0, (boxWidth - natural) * alignmentFactor(options.alignment.value_or(style.alignment)));
    line.setPosition(QPointF(x, y + extraAbove));
    TextLine shownLine;
    shownLine.start = byteOf(start);
    shownLine.end = byteOf(end);
    shownLine.frame = Rect(x, y, natural, height);
    shownLine.baseline = y + ascent;
    lines.push_back(shownLine);
    y += height;
  }
  if (lines.empty()) {
    // Qt gave no line: an empty one keeps lines() from being empty.
    const QFontMetricsF metrics(detail::toQFont(options.defaults.font.value_or(defaultFont())));
    lines.push_back({0, 0, Rect(0, 0, 0, metrics.height()), metrics.ascent()});
  }
  size = text.empty() ? Size{} : Size{widest, y};
  return leftOver;
}

TextLayout::TextLayout(const AttributedString& text, const TextLayoutOptions& options) {
  detail::requireGuiApplication();
  auto impl = std::make_shared<Impl>();
  impl->options = options;
  impl->build(text);
  const int limit = std::max(0, options.lineLimit);
  impl->visibleLength = text.length();
  if (impl->layOutLines(limit) && !impl->lines.empty()) {
    // The last line keeps what fits in front of an ellipsis.
    const TextLine last = impl->lines.back();
    const QTextLine lastLine = impl->layout->lineAt(static_cast<int>(impl->lines.size()) - 1);
    std::size_t lineEnd = impl->byteOf(impl->contentEnd(lastLine));
    const TextAttributes ellipsisAttributes = text.attributesAt(
        lineEnd > last.start ? utf8::previous(text.string(), lineEnd) : last.start);
    // Spaces before the ellipsis go.
    const auto trimmed = [&](std::size_t cut) {
      while (cut > last.start && text.string()[cut - 1] == ' ') --cut;
      return cut;
    };
    const auto candidate = [&](std::size_t cut) {
      cut = trimmed(cut);
      AttributedString shown = text.substring(0, cut);
      shown.append(AttributedString(kEllipsis, ellipsisAttributes));
      return shown;
    };
    const auto fits = [&](std::size_t cut) {
      if (!std::isfinite(options.width)) return true;
      AttributedString tail = candidate(cut).substring(last.start, std::string::npos);
      TextLayoutOptions single = options;
      single.width = std::numeric_limits<double>::infinity();
      single.lineLimit = 0;
      Impl probe;
      probe.options = single;
      probe.build(tail);
      probe.layOutLines(1);
      return probe.size.width <= options.width;
    };
    // The longest start of the line that fits with the ellipsis.
    std::size_t low = last.start;
    std::size_t high = lineEnd;
    while (low < high) {
      const std::size_t middle = utf8::snapBack(text.string(), low + (high - low + 1) / 2);
      if (middle <= low) break;
      if (fits(middle)) {
        low = middle;
      } else {
        high = utf8::previous(text.string(), middle);
      }
    }
    const AttributedString shown = candidate(low);
    impl->visibleLength = trimmed(low);
    impl->truncated = true;
    impl->build(shown);
    impl->layOutLines(limit);
  }
  impl_ = std::move(impl);
}

std::shared_ptr<const TextLayout> TextLayout::make(const AttributedString& text,
                                                   const TextLayoutOptions& options) {
  struct Entry {
    AttributedString text;
    TextLayoutOptions options;
    std::shared_ptr<const TextLayout> layout;
  };
  static std::mutex mutex;
  static std::list<Entry> cache;
  constexpr std::size_t kCapacity = 64;
  {
    std::lock_guard lock(mutex);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->text.length() == text.length() && it->options == options && it->text == text) {
        cache.splice(cache.begin(), cache, it);
        return cache.front().layout;
      }
    }
  }
  auto layout = std::make_shared<const TextLayout>(text, options);
  std::lock_guard lock(mutex);
  cache.push_front({text, options, layout});
  if (cache.size() > kCapacity) cache.pop_back();
  return layout;
}

const AttributedString& TextLayout::text() const { return impl_->text; }
const TextLayoutOptions& TextLayout::options() const { return impl_->options; }
bool TextLayout::isTruncated() const { return impl_->truncated; }
std::size_t TextLayout::visibleLength() const { return impl_->visibleLength; }
Size TextLayout::size() const { return impl_->size; }
const std::vector<TextLine>& TextLayout::lines() const { return impl_->lines; }

std::size_t TextLayout::lineIndexAt(std::size_t offset) const {
  const auto& lines = impl_->lines;
  offset = std::min(offset, impl_->visibleLength);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (offset < lines[i + 1].start) return i;
  }
  return lines.empty() ? 0 : lines.size() - 1;
}

std::size_t TextLayout::offsetAt(Point point) const {
  const Impl& impl = *impl_;
  if (impl.lines.empty()) return 0;
  const std::size_t index = impl.lineAtY(point.y);
  const QTextLine line = impl.layout->lineAt(static_cast<int>(index));
  int unit = line.xToCursor(point.x, QTextLine::CursorBetweenCharacters);
  unit = std::clamp(unit, line.textStart(), impl.contentEnd(line));
  return std::min(impl.byteOf(unit), impl.visibleLength);
}

Rect TextLayout::caretRect(std::size_t offset) const {
  const Impl& impl = *impl_;
  if (impl.lines.empty()) return {};
  offset = utf8::snapBack(impl.text.string(), std::min(offset, impl.visibleLength));
  const std::size_t index = lineIndexAt(offset);
  const TextLine& shown = impl.lines[index];
  const QTextLine line = impl.layout->lineAt(static_cast<int>(index));
  const double x = line.cursorToX(impl.unitOf(offset));
  return {x, shown.frame.minY(), kCaretWidth, shown.frame.height()};
}

std::vector<Rect> TextLayout::selectionRects(std::size_t start, std::size_t end) const {
  const Impl& impl = *impl_;
  std::vector<Rect> rects;
  if (start > end) std::swap(start, end);
  start = std::min(start, impl.text.length());
  end = std::min(end, impl.text.length());
  if (start == end) return rects;
  const int from = impl.unitOf(start);
  const int to = impl.unitOf(end);
  for (std::size_t i = 0; i < impl.lines.size(); ++i) {
    const QTextLine line = impl.layout->lineAt(static_cast<int>(i));
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    if (to <= lineStart || from >= lineEnd) continue;
    const int content = impl.contentEnd(line);
    const int a = std::max(from, lineStart);
    const int b = std::min(to, content);
    double x1 = line.cursorToX(a);
    double x2 = line.cursorToX(std::max(a, b));
    if (x2 < x1) std::swap(x1, x2);
    if (to > content && content < lineEnd) x2 += kLineBreakSelectionWidth;
    if (x2 <= x1) continue;
    const Rect& frame = impl.lines[i].frame;
    rects.push_back({x1, frame.minY(), x2 - x1, frame.height()});
  }
  return rects;
}

std::optional<std::string> TextLayout::linkAt(Point point) const {
  const Impl& impl = *impl_;
  if (impl.lines.empty() || point.y < 0 || point.y >= impl.lines.back().frame.maxY()) return {};
  const std::size_t index = impl.lineAtY(point.y);
  const QTextLine line = impl.layout->lineAt(static_cast<int>(index));
  const int unit = line.xToCursor(point.x, QTextLine::CursorOnCharacter);
  if (unit < line.textStart() || unit >= impl.contentEnd(line)) return {};
  const double x1 = line.cursorToX(unit);
  const double x2 = line.cursorToX(unit + 1);
  if (point.x < std::min(x1, x2) || point.x > std::max(x1, x2)) return {};
  const std::size_t span = impl.spanAt(unit);
  if (span >= impl.spans.size()) return {};
  return impl.spans[span].attributes.link;
}

namespace detail {

void drawTextLayout(QPainter& painter, const TextLayout& layout, Point origin,
                    UserInterfaceStyle style) {
  const TextLayout::Impl& impl = layout.impl();
  if (impl.text.empty()) return;
  painter.save();
  painter.translate(origin.x, origin.y);
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  for (std::size_t i = 0; i < impl.lines.size(); ++i) {
    const TextLine& shown = impl.lines[i];
    if (!clip.isNull() && (shown.frame.maxY() < clip.top() || shown.frame.minY() > clip.bottom()))
      continue;
    const QTextLine line = impl.layout->lineAt(static_cast<int>(i));
    const int lineStart = line.textStart();
    const int lineEnd = impl.contentEnd(line);
    const auto pieces = [&](auto&& visit) {
      for (std::size_t k = impl.spanAt(lineStart);
           k < impl.spans.size() && impl.spans[k].start < lineEnd; ++k) {
        const int a = std::max(impl.spans[k].start, lineStart);
        const int b = std::min(impl.spans[k].end, lineEnd);
        if (a < b) visit(impl.spans[k], a, b);
      }
    };
    // Backgrounds behind everything on the line.
    pieces([&](const TextLayout::Impl::Span& span, int a, int b) {
      if (!span.attributes.backgroundColor) return;
      const QFontMetricsF metrics(span.font);
      const double x1 = line.cursorToX(a);
      const double x2 = line.cursorToX(b);
      const double baseline = shown.baseline - span.attributes.baselineOffset;
      painter.fillRect(QRectF(std::min(x1, x2), baseline - metrics.ascent(), std::abs(x2 - x1),
                              metrics.ascent() + metrics.descent()),
                       toQColor(span.attributes.backgroundColor->resolved(style)));
    });
    pieces([&](const TextLayout::Impl::Span& span, int a, int b) {
      const TextAttributes& attributes = span.attributes;
      const double x1 = line.cursorToX(a);
      const double x2 = line.cursorToX(b);
      if (attributes.attachment) {
        const TextAttachment& attachment = *attributes.attachment;
        const QImage pixels = uprightQImage(attachment.image);
        for (int unit = a; unit < b; ++unit) {
          const double x = line.cursorToX(unit);
          if (!pixels.isNull()) {
            painter.drawImage(
                QRectF(x, shown.baseline - attachment.baselineOffset - attachment.size.height,
                       attachment.size.width, attachment.size.height),
                pixels);
          }
        }
        return;
      }
      const QColor color = toQColor(attributes.foregroundColor->resolved(style));
      painter.setPen(color);
      const QPointF shift(0, -attributes.baselineOffset);
      for (const QGlyphRun& run : line.glyphRuns(a, b - a)) painter.drawGlyphRun(shift, run);
      if (attributes.underline || attributes.strikethrough) {
        const QFontMetricsF metrics(span.font);
        const double thickness = std::max(1.0, metrics.lineWidth());
        const double baseline = shown.baseline - attributes.baselineOffset;
        const double left = std::min(x1, x2);
        const double width = std::abs(x2 - x1);
        if (attributes.underline)
          painter.fillRect(QRectF(left, baseline + metrics.underlinePos(), width, thickness),
                           color);
        if (attributes.strikethrough)
          painter.fillRect(
              QRectF(left, baseline - metrics.strikeOutPos() - thickness / 2, width, thickness),
              color);
      }
    });
  }
  painter.restore();
}

}  // namespace detail
}  // namespace tz
