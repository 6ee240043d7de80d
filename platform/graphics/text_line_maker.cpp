#include "graphics/detail/text_line_maker.h"

#include <QTextLayout>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "graphics/detail/text_layout_impl.h"
#include "graphics/detail/text_layout_worker.h"

namespace tz {
namespace detail {

std::size_t commonPrefix(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 256;
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t at = 0;
  while (at + kBlock <= shorter && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0)
    at += kBlock;
  while (at < shorter && a[at] == b[at]) ++at;
  return at;
}
std::size_t commonSuffix(std::string_view a, std::string_view b, std::size_t most) {
  constexpr std::size_t kBlock = 256;
  most = std::min({most, a.size(), b.size()});
  std::size_t at = 0;
  while (at + kBlock <= most && std::memcmp(a.data() + a.size() - at - kBlock,
                                            b.data() + b.size() - at - kBlock, kBlock) == 0)
    at += kBlock;
  while (at < most && a[a.size() - 1 - at] == b[b.size() - 1 - at]) ++at;
  return at;
}

}  // namespace detail

using detail::commonPrefix;
using detail::commonSuffix;
using detail::isLeadByte;
using detail::kLimitedWindow;
using detail::kLongParagraph;
using detail::kStretch;
using detail::kStretchContext;
using detail::kWindow;
using detail::kWindowMargin;
using detail::kZeroWidthJoiner;
using detail::linesLaidOutCount;
using detail::LiveLayouts;
using detail::Piece;
using detail::PieceLine;
using detail::stopIfCancelled;

namespace {

// Where an edit changed a text: the units before `prefix` and from
// `oldEnd` (`newEnd` in the new text) on are the same, attributes included.
struct Edit {
  int prefix = 0;
  int oldEnd = 0;
  int newEnd = 0;
  bool hasSuffix = false;
};

// The common start and end of two texts in bytes, cut back to characters
// and to runs of equal attributes.
std::pair<std::size_t, std::size_t> commonEnds(const AttributedString& a,
                                               const AttributedString& b) {
  const std::string& x = a.string();
  const std::string& y = b.string();
  const std::size_t shorter = std::min(x.size(), y.size());
  std::size_t prefix = commonPrefix(x, y);
  while (prefix > 0 && ((prefix < x.size() && !isLeadByte(x[prefix])) ||
                        (prefix < y.size() && !isLeadByte(y[prefix]))))
    --prefix;
  std::size_t suffix = commonSuffix(x, y, shorter - prefix);
  while (suffix > 0 && (!isLeadByte(x[x.size() - suffix]) || !isLeadByte(y[y.size() - suffix])))
    --suffix;
  // Attributes: the prefix ends, and the suffix starts, where they first differ.
  const auto& ra = a.runs();
  const auto& rb = b.runs();
  std::size_t i = 0, j = 0, at = 0;
  while (at < prefix && i < ra.size() && j < rb.size()) {
    if (!(ra[i].attributes == rb[j].attributes)) {
      prefix = at;
      break;
    }
    const std::size_t endA = ra[i].location + ra[i].length;
    const std::size_t endB = rb[j].location + rb[j].length;
    at = std::min(endA, endB);
    if (endA == at) ++i;
    if (endB == at) ++j;
  }
  std::size_t back = 0;
  std::size_t ia = ra.size(), jb = rb.size();
  while (back < suffix && ia > 0 && jb > 0) {
    const auto& runA = ra[ia - 1];
    const auto& runB = rb[jb - 1];
    if (!(runA.attributes == runB.attributes)) {
      suffix = back;
      break;
    }
    const std::size_t fromA = x.size() - runA.location;
    const std::size_t fromB = y.size() - runB.location;
    back = std::min(fromA, fromB);
    if (fromA == back) --ia;
    if (fromB == back) --jb;
  }
  return {prefix, suffix};
}

// Makes the lines of a layout in order: a short text or paragraph laid out
// whole, long paragraphs in windows, long lines that do not wrap in
// stretches; with an earlier layout of the text before an edit, its lines
// where the text is the same.
class LineMaker {
 public:
  using Impl = TextLayout::Impl;
  using At = Impl::At;

  LineMaker(Impl& impl, int limit) : impl_(impl), limit_(limit), wraps_(impl.wraps()) {}

  // True when the line limit left text over.
  bool run(const Impl* previous) {
    if (impl_.unitCount == 0) {
      wholeParagraph(0, 0);
      return false;
    }
    int at = 0;
    if (previous) at = restart(*previous);
    int a = -1;
    int b = -1;
    // A short text is laid out whole by one Qt layout, its paragraphs
    // together (bidirectional text reads across its line breaks).
    if (impl_.unitCount <= kLongParagraph) {
      a = 0;
      b = impl_.unitCount;
    }
    if (kept_) {
      std::tie(a, b) = impl_.paragraphAt(at);
      if (stretches(a, at, b)) return false;
      at = b;
    }
    while (at >= 0 && at < impl_.unitCount) {
      stopIfCancelled();
      if (full()) return true;
      if (resynced(at)) break;
      if (at >= b) std::tie(a, b) = impl_.paragraphAt(at);
      if (b - a <= kLongParagraph) {
        at = wholeParagraph(at, b);
      } else if (wraps_) {
        at = window(at, b);
      } else {
        if (stretches(a, at, b)) break;
        at = b;
      }
    }
    return false;
  }

 private:
  bool full() const { return limit_ > 0 && static_cast<int>(impl_.lineTotal) >= limit_; }

  // Where to start laying out again after the lines of `previous` that
  // stay: the line before the one that holds the first change when lines
  // wrap (a word shortened there may now fit on it), else that line; a
  // paragraph short enough to lay out whole starts again at its start. The
  // first stretches of a long line that do not reach the change stay too.
  int restart(const Impl& previous) {
    old_ = &previous;
    const auto [prefixBytes, suffixBytes] = commonEnds(previous.text, impl_.text);
    edit_.prefix = impl_.unitOf(prefixBytes);
    edit_.hasSuffix = suffixBytes > 0;
    edit_.oldEnd = edit_.hasSuffix ? previous.unitOf(previous.text.length() - suffixBytes)
                                   : previous.unitCount;
    edit_.newEnd =
        edit_.hasSuffix ? impl_.unitOf(impl_.text.length() - suffixBytes) : impl_.unitCount;
    shift_ = edit_.newEnd - edit_.oldEnd;
    At line = previous.lineStart(previous.qtLineAt(edit_.prefix));
    if (wraps_ && !(line == At{0, previous.runs[0].first}))
      line = previous.lineStart(previous.previousQtLine(line));
    int start = previous.startOf(line);
    const auto [a, b] = impl_.paragraphAt(start);
    if (start > a && b - a <= kLongParagraph) {
      // Short enough to lay out whole: from its start, where a line started.
      line = previous.qtLineAt(a);
      start = a;
    }
    impl_.copyRuns(previous, {0, previous.runs[0].first}, line, 0);
    if (!wraps_ && b - a > kLongParagraph && line.run + 1 < previous.runs.size() &&
        previous.runs[line.run + 1].joins) {
      // Stretches shaped with all the context they would have now (one
      // that ended near the old end of its line may join new text) stay.
      std::size_t r = line.run;
      while (r < previous.runs.size() && (r == line.run || previous.runs[r].joins)) {
        const Impl::Run& run = previous.runs[r];
        if (run.unitBase + run.piece->length + kStretchContext > edit_.prefix) break;
        impl_.addRun(run.piece, run.unitBase, run.first, 1, r != line.run);
        ++r;
      }
      if (r > line.run) {
        const Impl::Run& last = previous.runs[r - 1];
        start = last.unitBase + last.piece->lines[last.first].to;
        kept_ = true;
      }
    }
    return start;
  }

  // When a line starts at `unit` past the edit where an old line started,
  // the old lines from there on are the rest.
  bool resynced(int unit) {
    if (!old_ || !edit_.hasSuffix || unit < edit_.newEnd || unit >= impl_.unitCount) return false;
    const At at = old_->qtLineAt(unit - shift_);
    if (old_->startOf(at) != unit - shift_ || !old_->startsLine(at)) return false;
    impl_.copyRuns(*old_, at, old_->endAt(), shift_);
    return true;
  }

  void measured(const std::shared_ptr<Piece>& piece) {
    if (piece->evictable) LiveLayouts::shared().touch(piece);
  }

  // Lays out a piece's Qt lines until its text is used up (at most `most`);
  // their ends.
  static std::vector<int> createLines(const Piece& piece, QTextLayout& layout, int most) {
    std::vector<int> ends;
    layout.beginLayout();
    int at = 0;
    do {
      if (most > 0 && static_cast<int>(ends.size()) >= most) break;
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(piece.lineWidth);
      at = line.textStart() + line.textLength();
      ends.push_back(at);
    } while (at < piece.length);
    layout.endLayout();
    linesLaidOutCount += ends.size();
    return ends;
  }

  // The paragraph [a, b) laid out whole; where its last line laid out ends.
  int wholeParagraph(int a, int b) {
    auto piece = impl_.makePiece(a, b);
    piece->paragraph = true;
    auto layout = piece->makeQtLayout();
    const int room = limit_ > 0 ? limit_ - static_cast<int>(impl_.lineTotal) : 0;
    const std::vector<int> ends = createLines(*piece, *layout, room);
    const auto created = static_cast<std::uint32_t>(ends.size());
    piece->lineCount = static_cast<int>(created);
    for (std::uint32_t i = 0; i < created; ++i) {
      const QTextLine line = layout->lineAt(static_cast<int>(i));
      impl_.measureLine(*piece, line, a, line.textStart(), line.textStart() + line.textLength());
    }
    piece->sumUp();
    piece->holdLive(std::move(layout));
    impl_.addRun(piece, a, 0, created, false);
    measured(piece);
    return created > 0 ? a + piece->lines.back().to : b;
  }

  // Where to cut a long paragraph near `at` (not below `low`): not inside a
  // pair of units, nor before a mark, joiner or variation selector that
  // belongs to the character before. `units` start at unit `base`.
  static int cutNear(const QString& units, int base, int at, int low) {
    while (at > low) {
      const QChar c = units.at(at - base);
      const QChar before = units.at(at - base - 1);
      const bool joins = c.isLowSurrogate() || c.isMark() || c == QChar(kZeroWidthJoiner) ||
                         (c.unicode() >= 0xFE00 && c.unicode() <= 0xFE0F) ||
                         before == QChar(kZeroWidthJoiner);
      if (!joins) break;
      --at;
    }
    return at;
  }

  // Lines of a long paragraph that ends at `b`, from the line start `from`,
  // laid out in one window: the lines that end at least kWindowMargin
  // before its cut are the paragraph's own (the text past the cut cannot
  // change them). Where the next line starts; -1 when the old lines took over.
  int window(int from, int b) {
    int size = limit_ > 0 ? kLimitedWindow : kWindow;
    while (true) {
      const bool last = b - from <= size;
      int end = b;
      if (!last) {
        const QString units = impl_.unitsOf(from, std::min(b, from + size + 8));
        end = cutNear(units, from, from + size, from + size / 2);
      }
      auto piece = impl_.makePiece(from, end);
      auto layout = piece->makeQtLayout();
      // Under a line limit, one line past the room left tells where it ends.
      const int room = limit_ > 0 ? limit_ - static_cast<int>(impl_.lineTotal) + 1 : 0;
      const std::vector<int> ends = createLines(*piece, *layout, room);
      int kept = static_cast<int>(ends.size());
      if (!last) {
        kept = 0;
        while (kept < static_cast<int>(ends.size()) &&
               ends[static_cast<std::size_t>(kept)] <= piece->length - kWindowMargin)
          ++kept;
      }
      if (kept == 0) {
        size *= 2;  // not one whole line: a wider window
        continue;
      }
      if (limit_ > 0) kept = std::min(kept, limit_ - static_cast<int>(impl_.lineTotal));
      // All of them are made again with it: Qt places a caret past the end
      // of a line differently when it is the layout's last.
      piece->lineCount = static_cast<int>(ends.size());
      for (int i = 0; i < kept; ++i) {
        const QTextLine line = layout->lineAt(i);
        impl_.measureLine(*piece, line, from, line.textStart(),
                          line.textStart() + line.textLength());
      }
      piece->sumUp();
      piece->holdLive(std::move(layout));
      int next = from;
      std::uint32_t added = 0;
      for (int i = 0; i < kept; ++i) {
        const auto line = static_cast<std::uint32_t>(i);
        if (i > 0 && old_ && next >= edit_.newEnd) {
          // Past the edit: back on the old lines where one starts here.
          impl_.addRun(piece, from, added, line - added, false);
          added = line;
          if (resynced(next)) {
            measured(piece);
            return -1;
          }
        }
        next = from + piece->lines[line].to;
      }
      impl_.addRun(piece, from, added, static_cast<std::uint32_t>(kept) - added, false);
      measured(piece);
      return next;
    }
  }

  // The first stretch of the old line of this paragraph that starts past
  // the edit with its context: the new stretches can end where it starts
  // and the old ones follow.
  std::optional<std::size_t> rejoinable(int b, int from) const {
    if (!old_ || !edit_.hasSuffix) return std::nullopt;
    const int oldLast = b - 1 - shift_;
    if (oldLast < edit_.oldEnd || oldLast >= old_->unitCount) return std::nullopt;
    const At start = old_->lineStart(old_->qtLineAt(oldLast));
    for (std::size_t r = start.run; r < old_->runs.size(); ++r) {
      if (r != start.run && !old_->runs[r].joins) break;
      const Impl::Run& run = old_->runs[r];
      if (run.unitBase < edit_.oldEnd) continue;
      const int here = run.unitBase + run.piece->lines[run.first].from + shift_;
      if (here > from && here - from <= 2 * kStretch) return r;
      return std::nullopt;
    }
    return std::nullopt;
  }

  // The line of the long paragraph [a, b), which does not wrap, in
  // stretches from `from`, each shaped with some of the text on either side;
  // true when the old stretches and lines took over.
  bool stretches(int a, int from, int b) {
    bool joins = from > a;
    while (from < b) {
      stopIfCancelled();
      int end = b;
      if (b - from > kStretch + kStretch / 4) {
        const QString units = impl_.unitsOf(from, std::min(b, from + kStretch + 8));
        end = cutNear(units, from, from + kStretch, from + kStretch / 2);
      }
      const std::optional<std::size_t> rejoin = rejoinable(b, from);
      if (rejoin) {
        const Impl::Run& run = old_->runs[*rejoin];
        end = run.unitBase + run.piece->lines[run.first].from + shift_;
      }
      int before = std::min(kStretchContext, from - a);
      while (before > 0 && impl_.unitsOf(from - before, from - before + 1).at(0).isLowSurrogate())
        --before;
      int after = std::min(kStretchContext, b - end);
      while (after > 0 && impl_.unitsOf(end + after - 1, end + after).at(0).isHighSurrogate())
        --after;
      auto piece = impl_.makePiece(from - before, end + after);
      auto layout = piece->makeQtLayout();
      layout->beginLayout();
      QTextLine line = layout->createLine();
      line.setLineWidth(piece->lineWidth);
      layout->endLayout();
      linesLaidOutCount += 1;
      piece->lineCount = 1;
      impl_.measureLine(*piece, line, from - before, before, before + (end - from));
      PieceLine& shown = piece->lines.back();
      piece->stretchStart = line.cursorToX(before);
      piece->stretchAdvance = line.cursorToX(shown.to) - piece->stretchStart;
      piece->extents.assign(1, {piece->stretchStart, line.cursorToX(shown.contentTo)});
      shown.natural -= piece->stretchStart;
      piece->sumUp();
      piece->holdLive(std::move(layout));
      impl_.addRun(piece, from - before, 0, 1, joins);
      joins = true;
      measured(piece);
      if (rejoin) {
        const Impl::Run& run = old_->runs[*rejoin];
        impl_.copyRuns(*old_, {*rejoin, run.first}, old_->endAt(), shift_);
        return true;
      }
      from = end;
    }
    return false;
  }

  Impl& impl_;
  int limit_;
  bool wraps_;
  const Impl* old_ = nullptr;
  Edit edit_;
  int shift_ = 0;
  bool kept_ = false;  // the first stretches of the line being edited stay
};

}  // namespace

bool TextLayout::Impl::layOutLines(int limit, const Impl* previous) {
  runs.clear();
  lineTotal = 0;
  complete = limit <= 0;
  const bool reusable = previous && limit <= 0 && previous->complete &&
                        previous->options == options && previous->layoutFont == layoutFont &&
                        previous->textOption.textDirection() == textOption.textDirection() &&
                        !previous->runs.empty() && unitCount > kLongParagraph &&
                        previous->unitCount > kLongParagraph;
  const bool leftOver = LineMaker(*this, limit).run(reusable ? previous : nullptr);
  measureSize();
  return leftOver;
}

}  // namespace tz
