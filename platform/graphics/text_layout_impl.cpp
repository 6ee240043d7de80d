#include "graphics/detail/text_layout_impl.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/detail/qt_bridge.h"
#include "graphics/text_direction.h"

namespace tz {

using detail::isLeadByte;
using detail::kCheckpointStep;
using detail::kLineSeparator;
using detail::kNoBreakSpace;
using detail::kObjectReplacement;
using detail::kSmallText;
using detail::kZeroWidthSpace;
using detail::LineMetrics;
using detail::Piece;
using detail::PieceLine;
using detail::unitsOfLead;

namespace {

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

// Whether two layouts' options differ at most in their default colours.
bool sameButColours(TextLayoutOptions a, TextLayoutOptions b) {
  a.defaults.foregroundColor = b.defaults.foregroundColor = std::nullopt;
  a.defaults.backgroundColor = b.defaults.backgroundColor = std::nullopt;
  return a == b;
}

// Whether two runs give their glyphs the same places and their lines the
// same metrics: what they may differ in is only drawn.
bool sameShaping(const TextLayout::Impl::Span& a, const TextLayout::Impl::Span& b) {
  const TextAttributes& x = a.attributes;
  const TextAttributes& y = b.attributes;
  const bool sameAttachment =
      x.attachment.has_value() == y.attachment.has_value() &&
      (!x.attachment || (x.attachment->size == y.attachment->size &&
                         x.attachment->baselineOffset == y.attachment->baselineOffset));
  return a.format == b.format && x.paragraphStyle == y.paragraphStyle &&
         x.baselineOffset == y.baselineOffset && sameAttachment;
}

// Whether every unit is shaped alike under both runs, wherever their
// bounds lie.
bool shapedAlike(const std::vector<TextLayout::Impl::Span>& a,
                 const std::vector<TextLayout::Impl::Span>& b) {
  constexpr int kNone = std::numeric_limits<int>::max();
  std::size_t i = 0;
  std::size_t j = 0;
  int at = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && a[i].end <= at) {
      ++i;
      continue;
    }
    if (j < b.size() && b[j].end <= at) {
      ++j;
      continue;
    }
    const bool inA = i < a.size() && a[i].start <= at;
    const bool inB = j < b.size() && b[j].start <= at;
    if (inA != inB || (inA && !sameShaping(a[i], b[j]))) return false;
    at = inA ? std::min(a[i].end, b[j].end)
             : std::min(i < a.size() ? a[i].start : kNone, j < b.size() ? b[j].start : kNone);
  }
  return true;
}

// Where a line sits in the room it leaves: 0 at the left, 1 at the right.
// Natural (and justified, drawn unjustified) lines start at the text's
// reading edge.
double alignmentFactor(TextAlignment alignment, bool rightToLeft) {
  switch (alignment) {
    case TextAlignment::center:
      return 0.5;
    case TextAlignment::right:
      return 1;
    case TextAlignment::left:
      return 0;
    case TextAlignment::natural:
    case TextAlignment::justified:
      break;
  }
  return rightToLeft ? 1 : 0;
}

// Lines wrap at word boundaries; a word wider than a line is broken too,
// unless the options keep words whole.
QTextOption::WrapMode wrapModeOf(const TextLayoutOptions& options, bool wraps) {
  if (!wraps) return QTextOption::NoWrap;
  return options.keepsWordsWhole ? QTextOption::WordWrap
                                 : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

// The overhang of a wrapped line (LineMetrics::overhang), units [from, to)
// of `text`, the text of the line's Qt layout.
double overhangBeforeSpaces(const QString& text, const QTextLine& line, int from, int to) {
  const auto breaksAfter = [](QChar c) {
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
  };
  int end = to;
  while (end > from && breaksAfter(text.at(end - 1))) --end;
  if (end == to || end == from) return 0;
  // Qt measures the bearing of the first glyph of the word's last cluster.
  int start = end - 1;
  while (start > from && (text.at(start).isMark() || text.at(start).isLowSurrogate())) --start;
  for (const QGlyphRun& run : line.glyphRuns(start, end - start)) {
    const QList<quint32> glyphs = run.glyphIndexes();
    if (glyphs.isEmpty()) continue;
    const quint32 glyph = run.isRightToLeft() ? glyphs.last() : glyphs.first();
    const QRawFont font = run.rawFont();
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph});
    if (advances.isEmpty()) return 0;
    // Qt's glyph metrics keep the advance in whole pixels.
    return std::max(0.0, font.boundingRect(glyph).right() - std::round(advances.first().x()));
  }
  return 0;
}

}  // namespace

void TextLayout::Impl::prepare(const AttributedString& shown) {
  text = shown;
  const std::string& s = text.string();
  ascii = true;
  std::size_t i = 0;
  for (std::uint64_t chunk = 0; i + sizeof chunk <= s.size() && ascii; i += sizeof chunk) {
    std::memcpy(&chunk, s.data() + i, sizeof chunk);
    ascii = (chunk & 0x8080808080808080ull) == 0;
  }
  for (; i < s.size() && ascii; ++i) ascii = (static_cast<unsigned char>(s[i]) & 0x80) == 0;
  checkpoints.clear();
  if (ascii) {
    textUnits = static_cast<int>(s.size());
  } else {
    int unit = 0;
    int nextMark = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (!isLeadByte(s[i])) continue;
      if (unit >= nextMark) {
        checkpoints.emplace_back(unit, static_cast<std::uint32_t>(i));
        nextMark = unit + kCheckpointStep;
      }
      unit += unitsOfLead(static_cast<unsigned char>(s[i]));
    }
    textUnits = unit;
    if (checkpoints.empty()) checkpoints.emplace_back(0, 0);
  }
  endsWithBreak = !s.empty() && s.back() == '\n';
  unitCount = textUnits + (endsWithBreak ? 1 : 0);
  evictable = unitCount > kSmallText;
  makeSpans();
  layoutFont = spans.empty() ? detail::toQFont(options.defaults.font.value_or(defaultFont()))
                             : spans.front().font;
  textOption = QTextOption();
  textOption.setWrapMode(wrapModeOf(options, wraps()));
  textOption.setAlignment(Qt::AlignLeft);
  // One direction for all pieces: the one Qt finds for the whole text.
  if (!s.empty())
    textOption.setTextDirection(startsRightToLeft(s) ? Qt::RightToLeft : Qt::LeftToRight);
}

void TextLayout::Impl::makeSpans() {
  spans.clear();
  spans.reserve(text.runs().size());
  for (const AttributedString::Run& run : text.runs()) {
    Span span;
    span.start = unitOf(run.location);
    span.end = unitOf(run.location + run.length);
    span.attributes = withDefaults(run.attributes, options.defaults);
    span.font = spanFont(span.attributes);
    span.format.setFont(span.font);
    if (span.attributes.attachment) {
      const double advance = QFontMetricsF(span.font).horizontalAdvance(QChar(kNoBreakSpace));
      span.format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
      span.format.setFontLetterSpacing(std::max(0.0, span.attributes.attachment->size.width) -
                                       advance);
    }
    spans.push_back(std::move(span));
  }
}

std::pair<int, int> TextLayout::Impl::paragraphAt(int unit) const {
  if (unit >= textUnits) return {textUnits, unitCount};
  const std::string& s = text.string();
  const std::size_t byte = byteOf(unit);
  const void* before = memrchr(s.data(), '\n', byte);
  const std::size_t first =
      before ? static_cast<std::size_t>(static_cast<const char*>(before) - s.data()) + 1 : 0;
  const void* newline = std::memchr(s.data() + byte, '\n', s.size() - byte);
  const int end =
      newline ? unitOf(static_cast<std::size_t>(static_cast<const char*>(newline) - s.data())) + 1
              : textUnits;
  return {unitOf(first), end};
}

// The units [from, to) as Qt lays them out: line breaks become line
// separators, so that one Qt layout can hold paragraphs and units map to
// bytes alike; images take the room of a no-break space stretched to their
// width; a final line break is followed by a zero-width space that holds
// the empty line after it.
QString TextLayout::Impl::unitsOf(int from, int to) const {
  const std::string& s = text.string();
  const std::size_t a = byteOf(from);
  const std::size_t b = byteOf(std::min(to, textUnits));
  QString units = QString::fromUtf8(s.data() + a, static_cast<qsizetype>(b - a));
  if (to > textUnits) units += QChar(kZeroWidthSpace);
  QChar* data = units.data();
  for (qsizetype i = 0; i < units.size(); ++i) {
    if (data[i] == QChar(u'\n')) data[i] = QChar(kLineSeparator);
  }
  for (std::size_t k = spanAt(from); k < spans.size() && spans[k].start < to; ++k) {
    if (!spans[k].attributes.attachment) continue;
    for (int i = std::max(spans[k].start, from); i < std::min(spans[k].end, to); ++i) {
      if (data[i - from] == QChar(kObjectReplacement)) data[i - from] = QChar(kNoBreakSpace);
    }
  }
  return units;
}

std::shared_ptr<Piece> TextLayout::Impl::makePiece(int from, int to) const {
  auto piece = std::make_shared<Piece>();
  piece->text = unitsOf(from, to);
  piece->length = static_cast<int>(piece->text.size());
  // Runs that differ only in colour share one format: Qt shapes them as it
  // would one run, so a change of colour moves no glyph.
  for (std::size_t k = spanAt(from); k < spans.size() && spans[k].start < to; ++k) {
    const int a = std::max(spans[k].start, from);
    const int b = std::min(spans[k].end, to);
    if (a >= b) continue;
    auto& formats = piece->formats;
    if (!formats.isEmpty() && formats.last().start + formats.last().length == a - from &&
        formats.last().format == spans[k].format) {
      formats.last().length += b - a;
    } else {
      formats.append({a - from, b - a, spans[k].format});
    }
  }
  // The space after a final line break takes the last run's format.
  if (to > textUnits && !spans.empty()) {
    if (!piece->formats.isEmpty() &&
        piece->formats.last().start + piece->formats.last().length == textUnits - from) {
      ++piece->formats.last().length;
    } else {
      piece->formats.append({textUnits - from, 1, spans.back().format});
    }
  }
  piece->font = layoutFont;
  piece->option = textOption;
  piece->lineWidth = lineWidth();
  piece->evictable = evictable;
  return piece;
}

void TextLayout::Impl::measureLine(Piece& piece, const QTextLine& line, int unitBase, int from,
                                   int to) const {
  PieceLine shown;
  shown.from = from;
  shown.to = to;
  shown.contentTo = to;
  if (to > from && piece.text.at(to - 1) == QChar(kLineSeparator)) --shown.contentTo;
  shown.natural = line.naturalTextWidth();
  LineMetrics m;
  m.qtAscent = line.ascent();
  m.qtDescent = line.descent();
  m.qtHeight = line.height();
  // Images and raised or lowered runs may need more room than the font.
  double ascent = line.ascent();
  double descent = line.descent();
  const int start = unitBase + from;
  const int end = unitBase + to;
  const std::size_t first = spanAt(start);
  for (std::size_t k = first; k < spans.size() && spans[k].start < end; ++k) {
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
  m.ascent = ascent;
  m.descent = descent;
  const TextAttributes startAttributes =
      first < spans.size() ? spans[first].attributes : options.defaults;
  const ParagraphStyle style = startAttributes.paragraphStyle.value_or(ParagraphStyle{});
  m.spacing = style.lineSpacing;
  m.alignment = style.alignment;
  if (wraps()) m.overhang = overhangBeforeSpaces(piece.text, line, from, shown.contentTo);
  m.extraAbove = m.ascent - m.qtAscent;
  m.height = m.qtHeight + m.extraAbove + (m.descent - m.qtDescent);
  shown.metrics = piece.metricsIndex(m);
  piece.lines.push_back(shown);
}

std::shared_ptr<TextLayout::Impl> TextLayout::Impl::reboxed(double width) const {
  auto impl = sameLines();
  impl->text = text;
  impl->options = options;
  impl->options.width = width;
  impl->spans = spans;
  return impl;
}

std::shared_ptr<TextLayout::Impl> TextLayout::Impl::recoloured(
    const AttributedString& shown, const TextLayoutOptions& newOptions) const {
  if (truncated || !sameButColours(options, newOptions) || shown.length() != text.length() ||
      shown.string() != text.string())
    return nullptr;
  auto impl = sameLines();
  impl->text = shown;
  impl->options = newOptions;
  impl->makeSpans();
  if (!shapedAlike(spans, impl->spans)) return nullptr;
  return impl;
}

std::shared_ptr<TextLayout::Impl> TextLayout::Impl::sameLines() const {
  auto impl = std::make_shared<Impl>();
  impl->truncated = truncated;
  impl->visibleLength = visibleLength;
  impl->textUnits = textUnits;
  impl->endsWithBreak = endsWithBreak;
  impl->unitCount = unitCount;
  impl->ascii = ascii;
  impl->checkpoints = checkpoints;
  impl->layoutFont = layoutFont;
  impl->textOption = textOption;
  impl->evictable = evictable;
  impl->runs = runs;
  impl->lineTotal = lineTotal;
  impl->widest = widest;
  impl->size = size;
  impl->complete = complete;
  return impl;
}

void TextLayout::Impl::measureSize() {
  widest = 0;
  double y = 0;
  double spacing = 0;
  std::size_t index = 0;
  // As walk() goes, without what showing needs (many lines are only
  // measured): a run of all the lines of a piece adds them up at once.
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    const Piece& piece = *run.piece;
    const bool stretches = r + 1 < runs.size() && runs[r + 1].joins;
    if (!stretches && !run.joins && run.first == 0 && run.count == piece.lines.size() &&
        run.count > 0) {
      widest = std::max(widest, piece.widest);
      if (index > 0) y += spacing;
      y += piece.height;
      spacing = piece.lastSpacing;
      index += run.count;
      continue;
    }
    for (std::uint32_t k = run.first; k < run.first + run.count; ++k) {
      if (run.joins && k == run.first) continue;
      double natural;
      double height;
      double lineSpacing;
      if (stretches && k + 1 == run.first + run.count) {
        const LineFacts line = factsOf({r, k});
        natural = line.natural + line.overhang;
        height = line.height;
        lineSpacing = line.spacing;
      } else {
        const PieceLine& line = piece.lines[k];
        const LineMetrics& m = piece.metrics[line.metrics];
        natural = line.natural + m.overhang;
        height = m.height;
        lineSpacing = m.spacing;
      }
      widest = std::max(widest, natural);
      if (index++ > 0) y += spacing;
      spacing = lineSpacing;
      y += height;
    }
  }
  size = text.empty() ? Size{} : Size{widest, y};
}

void TextLayout::Impl::show() const {
  lines.clear();
  lines.reserve(lineTotal);
  lineTops.clear();
  lineTops.reserve(lineTotal);
  refs.clear();
  refs.reserve(lineTotal);
  const double boxWidth = wraps() ? options.width : widest;
  double y = 0;
  double spacing = 0;
  const bool rightToLeft = textOption.textDirection() == Qt::RightToLeft;
  const auto add = [&](std::size_t i, const LineFacts& line) {
    if (i > 0) y += spacing;
    spacing = line.spacing;
    // The overhang is ink at the end of a left-to-right line; a line read
    // from the right ends at its left.
    const double width = line.natural + (rightToLeft ? 0 : line.overhang);
    const double x =
        std::max(0.0, (boxWidth - width) *
                          alignmentFactor(options.alignment.value_or(line.alignment), rightToLeft));
    refs.push_back({static_cast<std::uint32_t>(line.at.run), line.at.line, line.segments});
    lineTops.push_back(y + line.extraAbove);
    TextLine shown;
    shown.frame = Rect(x, y, width, line.height);
    shown.baseline = y + line.ascent;
    const int start =
        runs[line.at.run].unitBase + runs[line.at.run].piece->lines[line.at.line].from;
    shown.start = ascii ? static_cast<std::size_t>(std::min(start, textUnits)) : byteOf(start);
    lines.push_back(shown);
    y += line.height;
  };
  // As walk() goes; a line that is one Qt line needs no more than its own metrics.
  std::size_t index = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    const bool stretches = r + 1 < runs.size() && runs[r + 1].joins;
    for (std::uint32_t k = run.first; k < run.first + run.count; ++k) {
      if (run.joins && k == run.first) continue;
      if (stretches && k + 1 == run.first + run.count) {
        add(index++, factsOf({r, k}));
        continue;
      }
      add(index++, oneQtLineFactsOf({r, k}));
    }
  }
  closeLines();
}

TextLayout::Impl::LineFacts TextLayout::Impl::oneQtLineFactsOf(At at) const {
  const Piece& piece = *runs[at.run].piece;
  const LineMetrics& m = piece.metrics[piece.lines[at.line].metrics];
  LineFacts line;
  line.at = at;
  line.natural = piece.lines[at.line].natural;
  line.overhang = m.overhang;
  line.height = m.height;
  line.ascent = m.ascent;
  line.extraAbove = m.extraAbove;
  line.spacing = m.spacing;
  line.alignment = m.alignment;
  return line;
}

void TextLayout::Impl::closeLines() const {
  // A line ends where the next starts; the last where its text does.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i].end = lines[i + 1].start;
  if (!lines.empty()) lines.back().end = byteOf(lineEndUnit(lines.size() - 1));
  if (lines.empty()) {
    // Qt gave no line: an empty one keeps lines() from being empty.
    const QFontMetricsF metrics(detail::toQFont(options.defaults.font.value_or(defaultFont())));
    lines.push_back({0, 0, Rect(0, 0, 0, metrics.height()), metrics.ascent()});
  }
}

}  // namespace tz
