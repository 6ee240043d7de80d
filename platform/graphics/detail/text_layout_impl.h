#pragma once

// Private to the text layout: what a TextLayout holds, its lines in runs of
// the pieces that laid them out.

#include <QFont>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "graphics/detail/text_layout_caches.h"
#include "graphics/detail/text_piece.h"
#include "graphics/text_layout.h"

namespace tz {

struct TextLayout::Impl {
  // A run of the shown text in UTF-16 units, with its attributes completed.
  struct Span {
    int start = 0;
    int end = 0;
    TextAttributes attributes;
    QFont font;
    QTextCharFormat format;
  };
  // Consecutive lines of a piece shown in order; `joins`: its first line
  // goes on with the line before (the stretches of a long line).
  struct Run {
    std::shared_ptr<const detail::Piece> piece;
    int unitBase = 0;  // the unit of the shown text the piece's first unit is
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool joins = false;
  };
  // A line's Qt lines: one, or the stretches of a long line (each the only
  // line of its run, in the runs that follow).
  struct LineRef {
    std::uint32_t run = 0;
    std::uint32_t line = 0;
    std::uint32_t segments = 1;
  };
  // A Qt line placed where this layout shows it, its piece locked meanwhile.
  struct Placed {
    std::unique_lock<std::mutex> lock;
    QTextLine line;
    const detail::Piece* piece = nullptr;
    const detail::PieceLine* info = nullptr;
    int unitBase = 0;
  };

  AttributedString text;
  TextLayoutOptions options;
  bool truncated = false;
  std::size_t visibleLength = 0;

  int textUnits = 0;
  bool endsWithBreak = false;  // a zero-width space after it holds its empty last line
  int unitCount = 0;           // textUnits and that space
  bool ascii = true;
  std::vector<std::pair<int, std::uint32_t>> checkpoints;  // (unit, byte), non-ASCII text
  std::vector<Span> spans;
  QFont layoutFont;
  QTextOption textOption;
  bool evictable = false;

  std::vector<Run> runs;
  std::size_t lineTotal = 0;
  double widest = 0;
  Size size;
  bool complete = false;  // laid out without a line limit

  // The lines as TextLines, made when first asked.
  mutable std::once_flag shownOnce;
  mutable std::vector<TextLine> lines;
  mutable std::vector<double> lineTops;  // where each line's Qt lines sit
  mutable std::vector<LineRef> refs;

  bool wraps() const { return std::isfinite(options.width) && options.width >= 0; }
  double lineWidth() const { return wraps() ? options.width : detail::kUnboundedWidth; }

  // The first unit that starts at or after the byte.
  int unitOf(std::size_t offset) const {
    const std::string& s = text.string();
    offset = std::min(offset, s.size());
    if (offset == s.size()) return textUnits;
    if (ascii) return static_cast<int>(offset);
    auto mark = std::upper_bound(
        checkpoints.begin(), checkpoints.end(), static_cast<std::uint32_t>(offset),
        [](std::uint32_t byte, const std::pair<int, std::uint32_t>& p) { return byte < p.second; });
    --mark;
    int unit = mark->first;
    std::size_t byte = mark->second;
    while (byte < offset) {
      unit += detail::unitsOfLead(static_cast<unsigned char>(s[byte]));
      ++byte;
      while (byte < s.size() && !detail::isLeadByte(s[byte])) ++byte;
    }
    return unit;
  }
  // The byte of a unit; the second unit of a pair is its first's byte.
  std::size_t byteOf(int unit) const {
    const std::string& s = text.string();
    if (unit <= 0) return 0;
    if (unit >= textUnits) return s.size();
    if (ascii) return static_cast<std::size_t>(unit);
    auto mark =
        std::upper_bound(checkpoints.begin(), checkpoints.end(), unit,
                         [](int u, const std::pair<int, std::uint32_t>& p) { return u < p.first; });
    --mark;
    int at = mark->first;
    std::size_t byte = mark->second;
    while (true) {
      const int step = detail::unitsOfLead(static_cast<unsigned char>(s[byte]));
      if (at + step > unit) return byte;
      at += step;
      ++byte;
      while (byte < s.size() && !detail::isLeadByte(s[byte])) ++byte;
    }
  }
  // The first span that ends after `unit`.
  std::size_t spanAt(int unit) const {
    const auto found = std::upper_bound(spans.begin(), spans.end(), unit,
                                        [](int u, const Span& span) { return u < span.end; });
    return static_cast<std::size_t>(found - spans.begin());
  }

  void prepare(const AttributedString& shown);
  // The runs of `text` in units, with what they leave unset taken from the
  // options' defaults.
  void makeSpans();
  // The paragraph [a, b) of units that holds `unit`; the space after a final
  // line break is one of its own.
  std::pair<int, int> paragraphAt(int unit) const;
  QString unitsOf(int from, int to) const;
  std::shared_ptr<detail::Piece> makePiece(int from, int to) const;
  // Keeps what layouts need of a Qt line of a piece (from `unitBase`) that
  // shows its local units [from, to).
  void measureLine(detail::Piece& piece, const QTextLine& line, int unitBase, int from,
                   int to) const;

  // Lays out at most `limit` lines (0: all), building on the lines of
  // `previous` (laid out whole, with the same options) where the text is
  // the same; true when text was left over.
  bool layOutLines(int limit, const Impl* previous);

  // About what the layout holds in memory besides its pieces.
  std::size_t shownBytes() const {
    return sizeof(Impl) + text.string().capacity() +
           spans.capacity() * (sizeof(Span) + detail::kFormatBytes) +
           checkpoints.capacity() * sizeof(checkpoints[0]) + runs.capacity() * sizeof(Run) +
           lineTotal * (sizeof(TextLine) + sizeof(double) + sizeof(LineRef));
  }
  // With its pieces (counted again by each layout that shares them).
  std::size_t bytes() const {
    std::size_t total = shownBytes();
    const detail::Piece* counted = nullptr;
    for (const Run& run : runs) {
      if (run.piece.get() == counted) continue;
      counted = run.piece.get();
      total += counted->bytes();
    }
    return total;
  }
  // The same lines shown in a box `width` wide (their pieces shared): for a
  // width that the widest line fits in.
  std::shared_ptr<Impl> reboxed(double width) const;
  // The same lines drawn with the runs of `shown`, their pieces shared: for
  // text of the same characters whose runs differ only in what moves no
  // glyph (colours, underline, strikethrough, links), with options that
  // differ at most in their default colours. Null for any other text.
  std::shared_ptr<Impl> recoloured(const AttributedString& shown,
                                   const TextLayoutOptions& newOptions) const;
  // A layout with these lines (pieces shared, sizes copied), its text,
  // options and runs left to set.
  std::shared_ptr<Impl> sameLines() const;

  // Runs of lines, in order.
  void addRun(std::shared_ptr<const detail::Piece> piece, int unitBase, std::uint32_t first,
              std::uint32_t count, bool joins) {
    if (count == 0) return;
    if (!runs.empty() && !joins && runs.back().piece == piece && runs.back().unitBase == unitBase &&
        runs.back().first + runs.back().count == first) {
      runs.back().count += count;
    } else {
      runs.push_back({std::move(piece), unitBase, first, count, joins});
    }
    lineTotal += joins ? count - 1 : count;
  }

  // Position of a Qt line: its run and its line in the piece.
  struct At {
    std::size_t run = 0;
    std::uint32_t line = 0;
    bool operator==(const At&) const = default;
  };
  int startOf(At at) const {
    const Run& run = runs[at.run];
    return run.unitBase + run.piece->lines[at.line].from;
  }
  int endOf(At at) const {
    const Run& run = runs[at.run];
    return run.unitBase + run.piece->lines[at.line].to;
  }
  bool startsLine(At at) const { return !(runs[at.run].joins && at.line == runs[at.run].first); }
  // The Qt line whose units hold `unit` (the last one for the end).
  At qtLineAt(int unit) const {
    auto run = std::upper_bound(runs.begin(), runs.end(), unit, [](int u, const Run& r) {
      return u < r.unitBase + r.piece->lines[r.first].from;
    });
    if (run != runs.begin()) --run;
    const auto index = static_cast<std::size_t>(run - runs.begin());
    const auto& lines = run->piece->lines;
    const auto begin = lines.begin() + run->first;
    const auto end = begin + run->count;
    auto line = std::upper_bound(begin, end, unit - run->unitBase,
                                 [](int u, const detail::PieceLine& l) { return u < l.from; });
    if (line != begin) --line;
    return {index, static_cast<std::uint32_t>(line - lines.begin())};
  }
  // The first Qt line of the line that `at` is on, and of the line before.
  At lineStart(At at) const {
    while (!startsLine(at)) at = previousQtLine(at);
    return at;
  }
  At previousQtLine(At at) const {
    if (at.line > runs[at.run].first) return {at.run, at.line - 1};
    const Run& before = runs[at.run - 1];
    return {at.run - 1, before.first + before.count - 1};
  }
  // Copies the Qt lines from `from` up to `to` of `old`, their units moved by `shift`.
  void copyRuns(const Impl& old, At from, At to, int shift) {
    for (std::size_t r = from.run; r <= to.run && r < old.runs.size(); ++r) {
      const Run& run = old.runs[r];
      const std::uint32_t first = r == from.run ? from.line : run.first;
      const std::uint32_t end = r == to.run ? to.line : run.first + run.count;
      if (end <= first) continue;
      addRun(run.piece, run.unitBase + shift, first, end - first, run.joins && first == run.first);
    }
  }
  At endAt() const { return {runs.size(), 0}; }

  // What laying out and showing need of a line: its Qt lines (the first,
  // and how many), natural width and the overhang past it, height, ascent,
  // room above the font's and the spacing after it.
  struct LineFacts {
    At at;
    std::uint32_t segments = 1;
    double natural = 0;
    double overhang = 0;
    double height = 0;
    double ascent = 0;
    double extraAbove = 0;
    double spacing = 0;
    TextAlignment alignment = TextAlignment::natural;
  };
  LineFacts factsOf(At at) const {
    LineFacts facts;
    facts.at = at;
    const Run& run = runs[at.run];
    const detail::Piece* piece = run.piece.get();
    detail::LineMetrics m = piece->metricsOf(at.line);
    facts.natural = piece->lines[at.line].natural;
    if (at.line + 1 == run.first + run.count) {
      // A long line's stretches follow in the runs after this one.
      double advanced = 0;
      for (std::size_t next = at.run + 1; next < runs.size() && runs[next].joins; ++next) {
        advanced += piece->stretchAdvance;
        piece = runs[next].piece.get();
        const detail::LineMetrics& more = piece->metricsOf(runs[next].first);
        m.qtAscent = std::max(m.qtAscent, more.qtAscent);
        m.qtDescent = std::max(m.qtDescent, more.qtDescent);
        m.qtHeight = std::max(m.qtHeight, more.qtHeight);
        m.ascent = std::max(m.ascent, more.ascent);
        m.descent = std::max(m.descent, more.descent);
        facts.natural = advanced + piece->lines[runs[next].first].natural;
        ++facts.segments;
      }
    }
    facts.extraAbove = m.ascent - m.qtAscent;
    const double extraBelow = m.descent - m.qtDescent;
    facts.height = m.qtHeight + facts.extraAbove + extraBelow;
    facts.ascent = m.ascent;
    facts.spacing = m.spacing;
    facts.alignment = m.alignment;
    facts.overhang = m.overhang;
    return facts;
  }
  // Walks the lines in order; laying out and showing walk alike, so sizes match.
  template <typename Visit>
  void walk(Visit&& visit) const {
    std::size_t index = 0;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const Run& run = runs[r];
      for (std::uint32_t k = run.first; k < run.first + run.count; ++k) {
        if (startsLine({r, k})) visit(index++, factsOf({r, k}));
      }
    }
  }
  void measureSize();
  void show() const;
  // The facts of a line that is one Qt line: no more than its own metrics.
  LineFacts oneQtLineFactsOf(At at) const;
  // Sets where each shown line ends; an empty layout shows one empty line.
  void closeLines() const;
  const std::vector<TextLine>& shown() const {
    std::call_once(shownOnce, [this] { show(); });
    return lines;
  }
  // The Qt line `segment` of line `line`.
  At segmentOf(std::size_t line, std::uint32_t segment) const {
    const LineRef& ref = refs[line];
    if (segment == 0) return {ref.run, ref.line};
    const std::size_t run = ref.run + segment;
    return {run, runs[run].first};
  }
  // Where the Qt line's x 0 goes.
  double dxOf(std::size_t line, std::uint32_t segment) const {
    const double x = lines[line].frame.minX();
    if (refs[line].segments == 1) return x;
    double advanced = 0;
    for (std::uint32_t k = 0; k < segment; ++k)
      advanced += runs[segmentOf(line, k).run].piece->stretchAdvance;
    return x + advanced - runs[segmentOf(line, segment).run].piece->stretchStart;
  }
  int lineStartUnit(std::size_t line) const { return startOf(segmentOf(line, 0)); }
  int lineEndUnit(std::size_t line) const {
    return endOf(segmentOf(line, refs[line].segments - 1));
  }
  int contentEndUnit(std::size_t line) const {
    const At last = segmentOf(line, refs[line].segments - 1);
    return runs[last.run].unitBase + runs[last.run].piece->lines[last.line].contentTo;
  }
  // The segment of a line that shows `unit` (the last one past its end).
  std::uint32_t segmentAt(std::size_t line, int unit) const {
    std::uint32_t s = 0;
    while (s + 1 < refs[line].segments && unit >= endOf(segmentOf(line, s))) ++s;
    return s;
  }

  Placed place(std::size_t line, std::uint32_t segment) const {
    const At at = segmentOf(line, segment);
    const Run& run = runs[at.run];
    const std::shared_ptr<const detail::Piece>& piece = run.piece;
    if (piece->evictable) detail::LiveLayouts::shared().touch(piece);
    Placed placed{
        std::unique_lock(piece->mutex), {}, piece.get(), &piece->lines[at.line], run.unitBase};
    placed.line = piece->ensureLive().lineAt(static_cast<int>(at.line));
    placed.line.setPosition(QPointF(dxOf(line, segment), lineTops[line]));
    return placed;
  }

  std::size_t lineAtY(double y) const {
    if (lines.size() <= 256) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (y < lines[i].frame.maxY()) return i;
      }
      return lines.size() - 1;
    }
    const auto found =
        std::upper_bound(lines.begin(), lines.end(), y,
                         [](double v, const TextLine& l) { return v < l.frame.maxY(); });
    return found == lines.end() ? lines.size() - 1
                                : static_cast<std::size_t>(found - lines.begin());
  }
};

}  // namespace tz
