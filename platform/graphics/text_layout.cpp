/*
 * Lays out attributed text through Qt and answers hit-testing, caret and selection queries on the
 * result. A TextLayout is a thin handle on a shared Impl. make first looks the text up in the
 * MadeLayouts cache, which can also hand back a layout to reuse as a starting point. build lays
 * the text out, and when lines were cut it fits the last line's text in front of an ellipsis.
 * makeSoon returns a partial layout of the first bytes of a long text and asks BackgroundLayouts
 * for the full one. The queries move between byte offsets and Qt's character units, and place each
 * line segment as a Qt line.
 */
#include "graphics/text_layout.h"

#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "graphics/detail/qt_bridge.h"
#include "graphics/detail/text_layout_caches.h"
#include "graphics/detail/text_layout_impl.h"
#include "graphics/detail/text_layout_worker.h"
#include "graphics/utf8.h"

namespace tz {

namespace {

using Impl = TextLayout::Impl;

constexpr const char* kEllipsis = "\xE2\x80\xA6";
// How much of a selected line break shows.
constexpr double kLineBreakSelectionWidth = 4;
// How much of a long text shows while the whole is laid out.
constexpr std::size_t kPartialBytes = 8 * 1024;

// Counts every call to make, cache hits included; it is read by layoutsAskedFor.
std::atomic<std::uint64_t> askedCount{0};

// A position as Qt keeps it: in its fixed-point units, cut toward zero.
double fixedPoint(double value) { return static_cast<int>(value * 64) / 64.0; }

// Lays text out with no ellipsis step. It is used both to try candidate last lines and to lay out
// the final shown text.
std::shared_ptr<Impl> laidOut(const AttributedString& text, const TextLayoutOptions& options,
                              int limit, const Impl* previous) {
  auto impl = std::make_shared<Impl>();
  impl->options = options;
  impl->prepare(text);
  impl->visibleLength = text.length();
  impl->layOutLines(limit, previous);
  return impl;
}

// The ends a Qt line selected whole had before, `dx` from where it sits now.
std::optional<std::pair<double, double>> knownExtent(const detail::Piece& piece, std::uint32_t line,
                                                     double dx) {
  // A NaN extent marks a line whose ends are not yet known. Stored ends are relative to the line's
  // x, so they are shifted by the current dx.
  std::lock_guard lock(piece.mutex);
  if (line < piece.extents.size() && !std::isnan(piece.extents[line].first))
    return std::pair{dx + piece.extents[line].first, dx + piece.extents[line].second};
  return std::nullopt;
}

// Where the units [from, to) start and end on segment `k` of line `i`;
// none when the segment holds none of them.
std::optional<std::pair<double, double>> selectedInSegment(const Impl& impl, std::size_t i,
                                                           std::uint32_t k, int from, int to) {
  // The segment covers the units from its start up to its content end, offset by the run's unit
  // base.
  const Impl::At at = impl.segmentOf(i, k);
  const Impl::Run& run = impl.runs[at.run];
  const detail::Piece& piece = *run.piece;
  const detail::PieceLine& info = piece.lines[at.line];
  const int base = run.unitBase;
  const int segmentStart = base + info.from;
  const int segmentEnd = base + info.contentTo;
  // A selection that starts exactly at this segment's end goes to the next segment when one
  // follows on the same line.
  if (to <= segmentStart || from > segmentEnd ||
      (from == segmentEnd && k + 1 < impl.refs[i].segments))
    return std::nullopt;
  const int a = std::max(from, segmentStart);
  const int b = std::min(to, segmentEnd);
  // A line selected whole takes the ends it had before, where Qt puts
  // them: at the line's x in its fixed-point units (left to right only).
  const bool whole =
      a == segmentStart && b == segmentEnd && impl.textOption.textDirection() == Qt::LeftToRight;
  // dx is cut to Qt's 1/64 units, so cached ends line up with Qt's own positions: 10.3 becomes
  // 659/64 = 10.296875.
  const double dx = fixedPoint(impl.dxOf(i, k));
  if (whole) {
    if (auto ends = knownExtent(piece, at.line, dx)) return ends;
  }
  Impl::Placed placed = impl.place(i, k);
  const std::pair ends{placed.line.cursorToX(a - base),
                       placed.line.cursorToX(std::max(a, b) - base)};
  if (whole) {
    auto& extents = piece.extents;  // the piece is locked while placed
    if (extents.size() < piece.lines.size())
      extents.resize(piece.lines.size(), {std::nan(""), std::nan("")});
    // Ends are stored minus dx, so a later lookup at a different dx shifts them correctly.
    extents[at.line] = {ends.first - dx, ends.second - dx};
  }
  return ends;
}

// The box that highlights the units [from, to) on line `i`, if any.
std::optional<Rect> selectedInLine(const Impl& impl, std::size_t i, int from, int to) {
  // The infinities let the first segment found set both ends; if no segment holds the units, x1 >
  // x2 and there is no box.
  double x1 = std::numeric_limits<double>::infinity();
  double x2 = -std::numeric_limits<double>::infinity();
  for (std::uint32_t k = 0; k < impl.refs[i].segments; ++k) {
    const auto ends = selectedInSegment(impl, i, k, from, to);
    if (!ends) continue;
    auto [left, right] = *ends;
    if (right < left) std::swap(left, right);
    x1 = std::min(x1, left);
    x2 = std::max(x2, right);
  }
  if (!(x1 <= x2)) return std::nullopt;
  const int content = impl.contentEndUnit(i);
  // When the selection runs past the content and the line ends in a break, the box is widened by
  // 4. For example, a box from 10 to 60 becomes 10 to 64.
  if (to > content && content < impl.lineEndUnit(i)) x2 += kLineBreakSelectionWidth;
  // An empty result, such as an empty line with no break, draws nothing.
  if (x2 <= x1) return std::nullopt;
  const Rect& frame = impl.lines[i].frame;
  return Rect{x1, frame.minY(), x2 - x1, frame.height()};
}

}  // namespace

std::shared_ptr<const TextLayout::Impl> TextLayout::build(const AttributedString& text,
                                                          const TextLayoutOptions& options,
                                                          const Impl* previous) {
  detail::requireGuiApplication();
  // A negative line limit counts as 0.
  const int limit = std::max(0, options.lineLimit);
  auto impl = std::make_shared<Impl>();
  impl->options = options;
  impl->prepare(text);
  impl->visibleLength = text.length();
  // When layOutLines reports false the layout stands as it is. Otherwise the last shown line gets
  // the ellipsis treatment below.
  if (!impl->layOutLines(limit, previous)) return impl;
  const std::vector<TextLine>& lines = impl->shown();
  if (impl->refs.empty()) return impl;
  // The last line keeps what fits in front of an ellipsis.
  const TextLine last = lines.back();
  // The ellipsis takes the attributes of the last character in front of it, or of the line's start
  // when the line has no content.
  std::size_t lineEnd = impl->byteOf(impl->contentEndUnit(lines.size() - 1));
  const TextAttributes ellipsisAttributes =
      text.attributesAt(lineEnd > last.start ? utf8::previous(text.string(), lineEnd) : last.start);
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
  // An infinite width always fits. Otherwise only the last line's part of the candidate is laid
  // out on one unbounded line and compared with the width.
  const auto fits = [&](std::size_t cut) {
    if (!std::isfinite(options.width)) return true;
    AttributedString tail = candidate(cut).substring(last.start, std::string::npos);
    TextLayoutOptions single = options;
    single.width = std::numeric_limits<double>::infinity();
    single.lineLimit = 0;
    return laidOut(tail, single, 1, nullptr)->size.width <= options.width;
  };
  // The longest start of the line that fits with the ellipsis.
  std::size_t low = last.start;
  std::size_t high = lineEnd;
  while (low < high) {
    const std::size_t middle = utf8::snapBack(text.string(), low + (high - low + 1) / 2);
    // When snapping lands at or below low, no boundary is left in between, so the search ends.
    if (middle <= low) break;
    if (fits(middle)) {
      low = middle;
    } else {
      high = utf8::previous(text.string(), middle);
    }
  }
  // The kept text plus the ellipsis is laid out again with the full options. visibleLength then
  // ends at the trimmed cut, so offsets past it clamp to it.
  auto shown = laidOut(candidate(low), options, limit, nullptr);
  shown->visibleLength = trimmed(low);
  shown->truncated = true;
  return shown;
}

TextLayout::TextLayout(const AttributedString& text, const TextLayoutOptions& options)
    : impl_(build(text, options, nullptr)) {}

TextLayout::TextLayout(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

std::shared_ptr<const TextLayout> TextLayout::make(const AttributedString& text,
                                                   const TextLayoutOptions& options) {
  ++askedCount;
  detail::MadeLayouts& made = detail::MadeLayouts::shared();
  const std::size_t key = detail::MadeLayouts::keyOf(text, options);
  std::shared_ptr<const TextLayout> previous;
  if (auto found = made.find(key, text, options, previous)) return found;
  std::shared_ptr<const TextLayout> layout(
      new TextLayout(build(text, options, previous ? previous->impl_.get() : nullptr)));
  previous.reset();
  const bool cut = layout->isTruncated();
  // A truncated entry also keeps the full text, whose length is added to its weight. A cut text of
  // 500 bytes weighs 500 plus the layout's own bytes.
  const std::size_t entryWeight = (cut ? text.length() : 0) + layout->impl_->bytes();
  return made.add({key, cut ? std::optional<AttributedString>(text) : std::nullopt, options,
                   std::move(layout), entryWeight});
}

void TextLayout::releaseUnused() {
  detail::MadeLayouts::shared().releaseUnused();
  detail::BackgroundLayouts::shared().releaseUnused();
}

std::shared_ptr<const TextLayout> TextLayout::makeSoon(const AttributedString& text,
                                                       const TextLayoutOptions& options,
                                                       std::function<void()> whenReady) {
  // Short texts and line-limited layouts are laid out at once through make.
  if (text.length() < kBackgroundMinimum || options.lineLimit > 0) return make(text, options);
  detail::BackgroundLayouts& background = detail::BackgroundLayouts::shared();
  if (auto layout = background.made(text, options)) return layout;
  // A text measured at the width offered is drawn as wide as its widest line.
  if (auto wider = background.wider(text, options)) {
    std::shared_ptr<const TextLayout> layout(new TextLayout(wider->impl_->reboxed(options.width)));
    background.keep(layout, std::move(wider));
    return layout;
  }
  // A change of colours (a theme) keeps every line.
  if (auto recoloured = background.recoloured(text, options)) return recoloured;
  // The partial layout covers at most 8 KiB, snapped back to a character start. A new handle is
  // marked partial, so the cached prefix layout itself is not flagged.
  const std::size_t cut = utf8::snapBack(text.string(), kPartialBytes);
  auto start =
      std::shared_ptr<TextLayout>(new TextLayout(make(text.substring(0, cut), options)->impl_));
  start->partial_ = true;
  background.request(text, options, start, std::move(whenReady));
  return start;
}

bool TextLayout::isPartial() const { return partial_; }

std::shared_ptr<const TextLayout> TextLayout::recoloured(const AttributedString& text,
                                                         const TextLayoutOptions& options) const {
  // A partial layout is never recoloured; null tells the caller to lay the text out again.
  if (partial_) return nullptr;
  auto impl = impl_->recoloured(text, options);
  if (!impl) return nullptr;
  return std::shared_ptr<const TextLayout>(new TextLayout(std::move(impl)));
}

std::uint64_t TextLayout::linesLaidOut() { return detail::linesLaidOutCount.load(); }

std::uint64_t TextLayout::layoutsAskedFor() { return askedCount.load(); }

std::size_t TextLayout::heldUnits() {
  // The counter is clamped at 0 before it is converted to an unsigned size.
  return static_cast<std::size_t>(std::max<std::int64_t>(0, detail::heldUnitsCount.load()));
}

const AttributedString& TextLayout::text() const { return impl_->text; }
const TextLayoutOptions& TextLayout::options() const { return impl_->options; }
bool TextLayout::isTruncated() const { return impl_->truncated; }
std::size_t TextLayout::visibleLength() const { return impl_->visibleLength; }
Size TextLayout::size() const { return impl_->size; }
const std::vector<TextLine>& TextLayout::lines() const { return impl_->shown(); }

double TextLayout::firstLineHeight() const {
  const Impl& impl = *impl_;
  // With no runs, the first shown line's frame gives the height; otherwise the facts of the first
  // run's first line do.
  if (impl.runs.empty()) return impl.shown().front().frame.height();
  return impl.factsOf({0, impl.runs.front().first}).height;
}

std::size_t TextLayout::lineIndexAt(std::size_t offset) const {
  const auto& lines = impl_->shown();
  offset = std::min(offset, impl_->visibleLength);
  if (lines.size() <= 1) return 0;
  const auto next =
      std::upper_bound(lines.begin() + 1, lines.end(), offset,
                       [](std::size_t v, const TextLine& line) { return v < line.start; });
  return static_cast<std::size_t>(next - lines.begin()) - 1;
}

std::size_t TextLayout::offsetAt(Point point) const {
  const Impl& impl = *impl_;
  impl.shown();
  if (impl.refs.empty()) return 0;
  const std::size_t index = impl.lineAtY(point.y);
  // The stretch of the line under the point, or the nearer end.
  std::uint32_t segment = 0;
  // The segment chosen is the first whose stretch ends to the right of x; the last segment takes
  // any x beyond that.
  while (segment + 1 < impl.refs[index].segments) {
    const detail::Piece& piece = *impl.runs[impl.segmentOf(index, segment).run].piece;
    if (point.x < impl.dxOf(index, segment) + piece.stretchStart + piece.stretchAdvance) break;
    ++segment;
  }
  Impl::Placed placed = impl.place(index, segment);
  int unit = placed.line.xToCursor(point.x, QTextLine::CursorBetweenCharacters);
  // The cursor is clamped to the segment's units and then capped at visibleLength, so a point over
  // an ellipsis gives the visible end.
  unit = std::clamp(unit, placed.info->from, placed.info->contentTo);
  return std::min(impl.byteOf(placed.unitBase + unit), impl.visibleLength);
}

Rect TextLayout::caretRect(std::size_t offset) const {
  const Impl& impl = *impl_;
  impl.shown();
  if (impl.refs.empty()) return {};
  // The offset is clamped to the visible text and snapped back to a character start before its
  // line is found.
  offset = utf8::snapBack(impl.text.string(), std::min(offset, impl.visibleLength));
  const std::size_t index = lineIndexAt(offset);
  const TextLine& shown = impl.lines[index];
  const int unit = impl.unitOf(offset);
  Impl::Placed placed = impl.place(index, impl.segmentAt(index, unit));
  const double x = placed.line.cursorToX(unit - placed.unitBase);
  return {x, shown.frame.minY(), kCaretWidth, shown.frame.height()};
}

std::vector<Rect> TextLayout::selectionRects(std::size_t start, std::size_t end) const {
  const Impl& impl = *impl_;
  impl.shown();
  std::vector<Rect> rects;
  if (start > end) std::swap(start, end);
  // Clamped to the full text's length, not the visible length.
  start = std::min(start, impl.text.length());
  end = std::min(end, impl.text.length());
  if (start == end || impl.refs.empty()) return rects;
  const int from = impl.unitOf(start);
  const int to = impl.unitOf(end);
  // Lines before the one that holds `start` are not touched.
  std::size_t first = lineIndexAt(start);
  while (first > 0 && impl.lineEndUnit(first - 1) > from) --first;
  for (std::size_t i = first; i < impl.lines.size(); ++i) {
    if (to <= impl.lineStartUnit(i)) break;
    if (from >= impl.lineEndUnit(i)) continue;
    if (const std::optional<Rect> rect = selectedInLine(impl, i, from, to)) rects.push_back(*rect);
  }
  return rects;
}

std::optional<std::string> TextLayout::linkAt(Point point) const {
  const Impl& impl = *impl_;
  impl.shown();
  // Points above the first line or below the last one have no link.
  if (impl.refs.empty() || point.y < 0 || point.y >= impl.lines.back().frame.maxY()) return {};
  const std::size_t index = impl.lineAtY(point.y);
  for (std::uint32_t k = 0; k < impl.refs[index].segments; ++k) {
    Impl::Placed placed = impl.place(index, k);
    // Beside the drawn text no letter is under the point. (Inside a
    // ligature the letters' caret positions and xToCursor disagree, so the
    // letter's own caret span cannot tell.)
    const QRectF drawn = placed.line.naturalTextRect();
    if (point.x < drawn.left() || point.x > drawn.right()) continue;
    const int unit = placed.line.xToCursor(point.x, QTextLine::CursorOnCharacter);
    // Units outside the segment's content, such as trailing ones, hold no link.
    if (unit < placed.info->from || unit >= placed.info->contentTo) continue;
    const std::size_t span = impl.spanAt(placed.unitBase + unit);
    // An index past the last span gives no link at all.
    if (span >= impl.spans.size()) return {};
    return impl.spans[span].attributes.link;
  }
  return {};
}

}  // namespace tz
