#include "graphics/text_layout.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "graphics/detail/qt_bridge.h"
#include "graphics/utf8.h"

namespace tz {
namespace {

constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kObjectReplacement = 0xFFFC;
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kZeroWidthJoiner = 0x200D;
constexpr const char* kEllipsis = "\xE2\x80\xA6";
// Lines never grow past what Qt's fixed-point positions hold.
constexpr double kUnboundedWidth = 1e7;
// How much of a selected line break shows.
constexpr double kLineBreakSelectionWidth = 4;

// Sizes in UTF-16 units. A text up to kLongParagraph is laid out whole by
// one Qt layout, and so is each paragraph of a longer text up to that size.
// A longer paragraph is wrapped in windows of kWindow units (kLimitedWindow
// under a line limit; more when a window holds no whole line), each keeping
// the lines that end at least kWindowMargin before its cut; without wrapping
// it is one line laid out in stretches of about kStretch units, each shaped
// with kStretchContext units of the text on either side.
constexpr int kLongParagraph = 4096;
constexpr int kWindow = 2048;
constexpr int kLimitedWindow = 512;  // when only a few lines are wanted
constexpr int kWindowMargin = 64;
constexpr int kStretch = 512;
constexpr int kStretchContext = 16;
// Non-ASCII text maps units to bytes from a mark every this many units.
constexpr int kCheckpointStep = 1024;
// The pieces of layouts of longer texts let their Qt layouts go when those
// of all such pieces hold more than kLiveBudget units; they are laid out
// again when drawn or hit-tested.
constexpr int kSmallText = 16384;
constexpr std::int64_t kLiveBudget = 32768;
// TextLayout::make builds on an earlier layout of texts at least this long.
constexpr std::size_t kReuseMinimum = 8192;
// What pieces and Qt layouts hold besides their texts, measured roughly
// with glibc's allocator for paragraphs of about 80 units.
constexpr std::size_t kPieceOverhead = 1024;
constexpr std::size_t kFormatBytes = 64;
constexpr std::size_t kQtLayoutOverhead = 3072;
constexpr std::size_t kQtBytesPerUnit = 16;

std::atomic<std::uint64_t> linesLaidOutCount{0};

// Set when the application ends: the worker's layout in progress stops.
std::atomic<bool> backgroundCancelled{false};
thread_local bool onLayoutWorker = false;
struct LayoutCancelled {};

void stopIfCancelled() {
  if (onLayoutWorker && backgroundCancelled.load(std::memory_order_relaxed))
    throw LayoutCancelled{};
}
std::atomic<std::int64_t> heldUnitsCount{0};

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

// UTF-16 units of the character whose first byte is `lead`.
int unitsOfLead(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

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

// A position as Qt keeps it: in its fixed-point units, cut toward zero.
double fixedPoint(double value) { return static_cast<int>(value * 64) / 64.0; }

// How many bytes two texts share at their start, and at their end (at most
// `most`); compared a block at a time.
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

// The first strong direction of the text, as QString::isRightToLeft finds it.
bool isRightToLeft(const std::string& s) {
  int isolates = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    char32_t c = lead;
    int length = 1;
    if (lead >= 0xF0) {
      c = lead & 0x07;
      length = 4;
    } else if (lead >= 0xE0) {
      c = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      c = lead & 0x1F;
      length = 2;
    }
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < s.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(length);
    switch (QChar::direction(c)) {
      case QChar::DirRLI:
      case QChar::DirLRI:
      case QChar::DirFSI:
        ++isolates;
        break;
      case QChar::DirPDI:
        if (isolates > 0) --isolates;
        break;
      case QChar::DirL:
        if (isolates == 0) return false;
        break;
      case QChar::DirR:
      case QChar::DirAL:
        if (isolates == 0) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// The heights and style of a line; the lines of a piece share a few.
struct LineMetrics {
  double qtAscent = 0;
  double qtDescent = 0;
  double qtHeight = 0;
  double ascent = 0;  // with images and raised or lowered runs
  double descent = 0;
  double spacing = 0;  // added below the line
  TextAlignment alignment = TextAlignment::natural;
  // Worked out from the above.
  double extraAbove = 0;  // room above the font's
  double height = 0;
  friend bool operator==(const LineMetrics&, const LineMetrics&) = default;
};

// One Qt line of a piece as layouts show it.
struct PieceLine {
  int from = 0;       // the units shown, local to the piece
  int to = 0;         // past its line break
  int contentTo = 0;  // without its line break
  std::uint32_t metrics = 0;
  double natural = 0;  // natural width of what it shows
};

// Part of a text laid out by one Qt layout: a paragraph (or a short text),
// a window of a long paragraph, or a stretch of a long line that does not
// wrap. Made once and shared by the layouts of texts that hold it unchanged
// (edits, cut candidates); its Qt layout can be made again from what it
// keeps and gives the same lines.
struct Piece {
  // Its units, kept to lay it out again: a layout that shares the piece may
  // hold other text past the lines it takes from it.
  QString text;
  int length = 0;
  QList<QTextLayout::FormatRange> formats;
  QFont font;
  QTextOption option;
  double lineWidth = 0;
  int lineCount = 0;  // Qt lines it was laid out with, kept or not
  bool paragraph = false;
  bool evictable = false;
  std::vector<LineMetrics> metrics;
  std::vector<PieceLine> lines;
  // Of all its lines, stacked from 0 as a layout stacks them: the widest,
  // how high they reach, and the spacing below the last.
  double widest = 0;
  double height = 0;
  double lastSpacing = 0;
  void sumUp() {
    widest = 0;
    height = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const LineMetrics& m = metrics[lines[i].metrics];
      widest = std::max(widest, lines[i].natural);
      if (i > 0) height += lastSpacing;
      lastSpacing = m.spacing;
      height += m.height;
    }
  }
  // A stretch: where it starts and ends with its line at x 0, and where the
  // next stretch of its line starts.
  double stretchStart = 0;
  double stretchAdvance = 0;

  mutable std::mutex mutex;
  mutable std::unique_ptr<QTextLayout> live;  // guarded by mutex
  // cursorToX of each line's start and content end with the line at x 0,
  // once asked (Qt's cursorToX costs the line's distance from the start of
  // its run, so laying out does not ask); guarded by mutex.
  mutable std::vector<std::pair<double, double>> extents;
  mutable bool listed = false;  // in LiveLayouts; guarded by its mutex
  mutable std::list<std::weak_ptr<const Piece>>::iterator entry;

  std::unique_ptr<QTextLayout> makeQtLayout() const {
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formats);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    return layout;
  }
  void holdLive(std::unique_ptr<QTextLayout> layout) const {
    dropLive();
    live = std::move(layout);
    heldUnitsCount += length;
  }
  void dropLive() const {
    if (!live) return;
    heldUnitsCount -= length;
    live.reset();
  }
  // The Qt layout, made again when it was let go. Needs the mutex.
  QTextLayout& ensureLive() const {
    if (!live) {
      auto layout = makeQtLayout();
      layout->beginLayout();
      for (int i = 0; i < lineCount; ++i) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
      }
      layout->endLayout();
      holdLive(std::move(layout));
    }
    return *live;
  }
  std::uint32_t metricsIndex(const LineMetrics& shown) {
    for (std::size_t i = 0; i < metrics.size(); ++i) {
      if (metrics[i] == shown) return static_cast<std::uint32_t>(i);
    }
    metrics.push_back(shown);
    return static_cast<std::uint32_t>(metrics.size() - 1);
  }
  const LineMetrics& metricsOf(std::size_t line) const { return metrics[lines[line].metrics]; }
  // About what it holds in memory; a piece that is never let go counts its
  // Qt layout too (the others' are bounded by kLiveBudget).
  std::size_t bytes() const {
    std::size_t total = sizeof(Piece) + kPieceOverhead + 2 * static_cast<std::size_t>(length) +
                        static_cast<std::size_t>(formats.size()) * kFormatBytes +
                        metrics.capacity() * sizeof(LineMetrics) +
                        lines.capacity() * sizeof(PieceLine);
    if (!evictable) total += kQtLayoutOverhead + kQtBytesPerUnit * static_cast<std::size_t>(length);
    return total;
  }
  ~Piece();
};

// The Qt layouts of pieces of long texts, least recently used first; beyond
// kLiveBudget units the oldest are let go.
class LiveLayouts {
 public:
  static LiveLayouts& shared() {
    static auto* layouts = new LiveLayouts;
    return *layouts;
  }

  void touch(const std::shared_ptr<const Piece>& piece) {
    std::vector<std::weak_ptr<const Piece>> victims;
    {
      std::lock_guard lock(mutex_);
      if (piece->listed) {
        order_.splice(order_.end(), order_, piece->entry);
      } else {
        piece->entry = order_.insert(order_.end(), piece);
        piece->listed = true;
        units_ += piece->length;
      }
      while (units_ > kLiveBudget && order_.size() > 1) {
        std::weak_ptr<const Piece> oldest = std::move(order_.front());
        order_.pop_front();
        if (auto alive = oldest.lock()) {
          alive->listed = false;
          units_ -= alive->length;
          victims.push_back(alive);
        }
      }
    }
    for (const auto& victim : victims) {
      if (auto alive = victim.lock()) {
        std::lock_guard lock(alive->mutex);
        alive->dropLive();
      }
    }
  }

  void forget(const Piece& piece) {
    std::lock_guard lock(mutex_);
    if (!piece.listed) return;
    units_ -= piece.length;
    order_.erase(piece.entry);
    piece.listed = false;
  }

 private:
  std::mutex mutex_;
  std::list<std::weak_ptr<const Piece>> order_;
  std::int64_t units_ = 0;
};

Piece::~Piece() {
  if (evictable) LiveLayouts::shared().forget(*this);
  dropLive();
}

}  // namespace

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
    std::shared_ptr<const Piece> piece;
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
    const Piece* piece = nullptr;
    const PieceLine* info = nullptr;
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
  double lineWidth() const { return wraps() ? options.width : kUnboundedWidth; }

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
      unit += unitsOfLead(static_cast<unsigned char>(s[byte]));
      ++byte;
      while (byte < s.size() && !isLeadByte(s[byte])) ++byte;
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
      const int step = unitsOfLead(static_cast<unsigned char>(s[byte]));
      if (at + step > unit) return byte;
      at += step;
      ++byte;
      while (byte < s.size() && !isLeadByte(s[byte])) ++byte;
    }
  }
  // The first span that ends after `unit`.
  std::size_t spanAt(int unit) const {
    const auto found = std::upper_bound(spans.begin(), spans.end(), unit,
                                        [](int u, const Span& span) { return u < span.end; });
    return static_cast<std::size_t>(found - spans.begin());
  }

  void prepare(const AttributedString& shown);
  // The paragraph [a, b) of units that holds `unit`; the space after a final
  // line break is one of its own.
  std::pair<int, int> paragraphAt(int unit) const;
  QString unitsOf(int from, int to) const;
  std::shared_ptr<Piece> makePiece(int from, int to) const;
  // Keeps what layouts need of a Qt line of a piece (from `unitBase`) that
  // shows its local units [from, to).
  void measureLine(Piece& piece, const QTextLine& line, int unitBase, int from, int to) const;

  // Lays out at most `limit` lines (0: all), building on the lines of
  // `previous` (laid out whole, with the same options) where the text is
  // the same; true when text was left over.
  bool layOutLines(int limit, const Impl* previous);

  // About what the layout holds in memory, its pieces included (counted
  // again by each layout that shares them).
  std::size_t bytes() const {
    std::size_t total =
        sizeof(Impl) + text.string().capacity() + spans.capacity() * (sizeof(Span) + kFormatBytes) +
        checkpoints.capacity() * sizeof(checkpoints[0]) + runs.capacity() * sizeof(Run) +
        lineTotal * (sizeof(TextLine) + sizeof(double) + sizeof(LineRef));
    const Piece* counted = nullptr;
    for (const Run& run : runs) {
      if (run.piece.get() == counted) continue;
      counted = run.piece.get();
      total += counted->bytes();
    }
    return total;
  }

  // Runs of lines, in order.
  void addRun(std::shared_ptr<const Piece> piece, int unitBase, std::uint32_t first,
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
                                 [](int u, const PieceLine& l) { return u < l.from; });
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
  // and how many), natural width, height, ascent, room above the font's and
  // the spacing after it.
  struct LineFacts {
    At at;
    std::uint32_t segments = 1;
    double natural = 0;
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
    const Piece* piece = run.piece.get();
    LineMetrics m = piece->metricsOf(at.line);
    facts.natural = piece->lines[at.line].natural;
    if (at.line + 1 == run.first + run.count) {
      // A long line's stretches follow in the runs after this one.
      double advanced = 0;
      for (std::size_t next = at.run + 1; next < runs.size() && runs[next].joins; ++next) {
        advanced += piece->stretchAdvance;
        piece = runs[next].piece.get();
        const LineMetrics& more = piece->metricsOf(runs[next].first);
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
    const std::shared_ptr<const Piece>& piece = run.piece;
    if (piece->evictable) LiveLayouts::shared().touch(piece);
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
  layoutFont = spans.empty() ? detail::toQFont(options.defaults.font.value_or(defaultFont()))
                             : spans.front().font;
  textOption = QTextOption();
  textOption.setWrapMode(wraps() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  textOption.setAlignment(Qt::AlignLeft);
  // One direction for all pieces: the one Qt finds for the whole text.
  if (!s.empty()) textOption.setTextDirection(isRightToLeft(s) ? Qt::RightToLeft : Qt::LeftToRight);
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
  for (std::size_t k = spanAt(from); k < spans.size() && spans[k].start < to; ++k) {
    const int a = std::max(spans[k].start, from);
    const int b = std::min(spans[k].end, to);
    if (a < b) piece->formats.append({a - from, b - a, spans[k].format});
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
  m.extraAbove = m.ascent - m.qtAscent;
  m.height = m.qtHeight + m.extraAbove + (m.descent - m.qtDescent);
  shown.metrics = piece.metricsIndex(m);
  piece.lines.push_back(shown);
}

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
        natural = line.natural;
        height = line.height;
        lineSpacing = line.spacing;
      } else {
        const PieceLine& line = piece.lines[k];
        const LineMetrics& m = piece.metrics[line.metrics];
        natural = line.natural;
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
  const auto add = [&](std::size_t i, const LineFacts& line) {
    if (i > 0) y += spacing;
    spacing = line.spacing;
    const double x = std::max(0.0, (boxWidth - line.natural) *
                                       alignmentFactor(options.alignment.value_or(line.alignment)));
    refs.push_back({static_cast<std::uint32_t>(line.at.run), line.at.line, line.segments});
    lineTops.push_back(y + line.extraAbove);
    TextLine shown;
    shown.frame = Rect(x, y, line.natural, line.height);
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
    const Piece& piece = *run.piece;
    const bool stretches = r + 1 < runs.size() && runs[r + 1].joins;
    for (std::uint32_t k = run.first; k < run.first + run.count; ++k) {
      if (run.joins && k == run.first) continue;
      if (stretches && k + 1 == run.first + run.count) {
        add(index++, factsOf({r, k}));
        continue;
      }
      const LineMetrics& m = piece.metrics[piece.lines[k].metrics];
      LineFacts line;
      line.at = {r, k};
      line.natural = piece.lines[k].natural;
      line.height = m.height;
      line.ascent = m.ascent;
      line.extraAbove = m.extraAbove;
      line.spacing = m.spacing;
      line.alignment = m.alignment;
      add(index++, line);
    }
  }
  // A line ends where the next starts; the last where its text does.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) lines[i].end = lines[i + 1].start;
  if (!lines.empty()) lines.back().end = byteOf(lineEndUnit(lines.size() - 1));
  if (lines.empty()) {
    // Qt gave no line: an empty one keeps lines() from being empty.
    const QFontMetricsF metrics(detail::toQFont(options.defaults.font.value_or(defaultFont())));
    lines.push_back({0, 0, Rect(0, 0, 0, metrics.height()), metrics.ascent()});
  }
}

namespace {

std::shared_ptr<TextLayout::Impl> laidOut(const AttributedString& text,
                                          const TextLayoutOptions& options, int limit,
                                          const TextLayout::Impl* previous) {
  auto impl = std::make_shared<TextLayout::Impl>();
  impl->options = options;
  impl->prepare(text);
  impl->visibleLength = text.length();
  impl->layOutLines(limit, previous);
  return impl;
}

}  // namespace

std::shared_ptr<const TextLayout::Impl> TextLayout::build(const AttributedString& text,
                                                          const TextLayoutOptions& options,
                                                          const Impl* previous) {
  detail::requireGuiApplication();
  const int limit = std::max(0, options.lineLimit);
  auto impl = std::make_shared<Impl>();
  impl->options = options;
  impl->prepare(text);
  impl->visibleLength = text.length();
  if (!impl->layOutLines(limit, previous)) return impl;
  const std::vector<TextLine>& lines = impl->shown();
  if (impl->refs.empty()) return impl;
  // The last line keeps what fits in front of an ellipsis.
  const TextLine last = lines.back();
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
    if (middle <= low) break;
    if (fits(middle)) {
      low = middle;
    } else {
      high = utf8::previous(text.string(), middle);
    }
  }
  auto shown = laidOut(candidate(low), options, limit, nullptr);
  shown->visibleLength = trimmed(low);
  shown->truncated = true;
  return shown;
}

TextLayout::TextLayout(const AttributedString& text, const TextLayoutOptions& options)
    : impl_(build(text, options, nullptr)) {}

TextLayout::TextLayout(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

namespace {

// The layouts TextLayout::make hands out, most recently used first.
struct MadeLayouts {
  struct Entry {
    std::size_t key = 0;                   // of the text's length, some of its bytes and the width
    std::optional<AttributedString> text;  // when the layout shows another (cut) text
    TextLayoutOptions options;
    std::shared_ptr<const TextLayout> layout;
    std::size_t weight = 0;
    const AttributedString& given() const { return text ? *text : layout->text(); }
  };
  // At most this many layouts, while all weigh (about what they hold in
  // memory) less than kWeight bytes: enough for the few widths a long text
  // being edited is measured at on each keystroke.
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kWeight = 32 << 20;

  static MadeLayouts& shared() {
    static auto* layouts = new MadeLayouts;
    return *layouts;
  }
  void add(Entry entry) {
    weight += entry.weight;
    cache.push_front(std::move(entry));
    while (cache.size() > kCapacity || (weight > kWeight && cache.size() > 1)) {
      weight -= cache.back().weight;
      cache.pop_back();
    }
  }
  void releaseUnused() {
    std::lock_guard lock(mutex);
    for (auto it = cache.begin(); it != cache.end();) {
      if (it->layout.use_count() == 1) {
        weight -= it->weight;
        it = cache.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex mutex;
  std::list<Entry> cache;
  std::size_t weight = 0;
};

}  // namespace

std::shared_ptr<const TextLayout> TextLayout::make(const AttributedString& text,
                                                   const TextLayoutOptions& options) {
  MadeLayouts& made = MadeLayouts::shared();
  auto& cache = made.cache;
  std::shared_ptr<const TextLayout> previous;
  // Entries whose key differs are passed over without reading their texts.
  const std::string& bytes = text.string();
  std::size_t key = std::hash<double>{}(options.width) ^ (bytes.size() * 0x9e3779b97f4a7c15ull) ^
                    static_cast<std::size_t>(options.lineLimit);
  for (std::size_t i = 0; i < 64 && !bytes.empty(); ++i)
    key = key * 31 + static_cast<unsigned char>(bytes[bytes.size() * i / 64]);
  key = key * 31 + static_cast<unsigned char>(bytes.empty() ? 0 : bytes.back());
  {
    std::lock_guard lock(made.mutex);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
      if (it->key == key && it->given().length() == text.length() && it->options == options &&
          it->given() == text) {
        cache.splice(cache.begin(), cache, it);
        return cache.front().layout;
      }
    }
    // An edit of a long text builds on the layout of the text before it:
    // of the recent ones, the one that shares most of its start and end.
    if (text.length() >= kReuseMinimum && options.lineLimit <= 0) {
      const std::string& wanted = text.string();
      std::size_t best = 0;
      int looked = 0;
      for (const MadeLayouts::Entry& entry : cache) {
        if (!(entry.options == options) || entry.layout->isTruncated() ||
            entry.layout->text().length() < kReuseMinimum)
          continue;
        const std::string& had = entry.layout->text().string();
        const std::size_t start = commonPrefix(had, wanted);
        const std::size_t end =
            commonSuffix(had, wanted, std::min(had.size(), wanted.size()) - start);
        if (start + end > best) {
          best = start + end;
          previous = entry.layout;
        }
        if (++looked == 4) break;
      }
    }
  }
  std::shared_ptr<const TextLayout> layout(
      new TextLayout(build(text, options, previous ? previous->impl_.get() : nullptr)));
  previous.reset();
  const bool cut = layout->isTruncated();
  const std::size_t entryWeight = (cut ? text.length() : 0) + layout->impl_->bytes();
  std::lock_guard lock(made.mutex);
  made.add({key, cut ? std::optional<AttributedString>(text) : std::nullopt, options, layout,
            entryWeight});
  return layout;
}

namespace {

// Long texts laid out one at a time on a worker thread, and the last few
// layouts it made. The worker stops, its layout in progress cancelled, when
// the application ends.
class BackgroundLayouts {
 public:
  static BackgroundLayouts& shared() {
    static auto* layouts = new BackgroundLayouts;  // outlives the worker it joins
    return *layouts;
  }

  std::shared_ptr<const TextLayout> made(const AttributedString& text,
                                         const TextLayoutOptions& options) {
    std::lock_guard lock(mutex_);
    for (auto it = made_.begin(); it != made_.end(); ++it) {
      if ((*it)->options() == options && (*it)->text().length() == text.length() &&
          (*it)->text() == text) {
        made_.splice(made_.begin(), made_, it);
        return made_.front();
      }
    }
    return nullptr;
  }

  // Lays the text out unless it is already on its way; `ready` runs on the
  // worker when it is done.
  void request(const AttributedString& text, const TextLayoutOptions& options,
               std::function<void()> ready) {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    for (Job& job : jobs_) {
      if (job.options == options && job.text.length() == text.length() && job.text == text) {
        if (ready) job.ready.push_back(std::move(ready));
        return;
      }
    }
    Job job{text, options, {}};
    if (ready) job.ready.push_back(std::move(ready));
    jobs_.push_back(std::move(job));
    if (!worker_.joinable()) {
      qAddPostRoutine([] { BackgroundLayouts::shared().stop(); });
      worker_ = std::thread([this] { work(); });
    }
    wake_.notify_one();
  }

  void releaseUnused() {
    std::lock_guard lock(mutex_);
    made_.remove_if([](const auto& layout) { return layout.use_count() == 1; });
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      backgroundCancelled = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
    std::lock_guard lock(mutex_);
    made_.clear();
    jobs_.clear();
  }

 private:
  struct Job {
    AttributedString text;
    TextLayoutOptions options;
    std::vector<std::function<void()>> ready;
  };
  // Whole layouts kept: a megabyte of text holds a few megabytes of lines.
  static constexpr std::size_t kKept = 2;

  void work() {
    onLayoutWorker = true;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
      if (stopped_) return;
      // The job stays queued while it runs, so that asking again joins it.
      const AttributedString text = jobs_.front().text;
      const TextLayoutOptions options = jobs_.front().options;
      lock.unlock();
      std::shared_ptr<const TextLayout> layout;
      try {
        layout = std::make_shared<const TextLayout>(text, options);
      } catch (const LayoutCancelled&) {
        return;
      } catch (...) {
        layout = nullptr;  // dropped: the text keeps showing its beginning
      }
      lock.lock();
      std::vector<std::function<void()>> ready = std::move(jobs_.front().ready);
      jobs_.pop_front();
      if (!layout) {
        ready.clear();
      } else {
        made_.push_front(std::move(layout));
        if (made_.size() > kKept) made_.pop_back();
      }
      lock.unlock();
      for (auto& callback : ready) callback();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::list<std::shared_ptr<const TextLayout>> made_;
  std::thread worker_;
  bool stopped_ = false;
};

// How much of a long text shows while the whole is laid out.
constexpr std::size_t kPartialBytes = 8 * 1024;

}  // namespace

void TextLayout::releaseUnused() {
  MadeLayouts::shared().releaseUnused();
  BackgroundLayouts::shared().releaseUnused();
}

std::shared_ptr<const TextLayout> TextLayout::makeSoon(const AttributedString& text,
                                                       const TextLayoutOptions& options,
                                                       std::function<void()> whenReady) {
  if (text.length() < kBackgroundMinimum || options.lineLimit > 0) return make(text, options);
  BackgroundLayouts& background = BackgroundLayouts::shared();
  if (auto layout = background.made(text, options)) return layout;
  background.request(text, options, std::move(whenReady));
  const std::size_t cut = utf8::snapBack(text.string(), kPartialBytes);
  auto start =
      std::shared_ptr<TextLayout>(new TextLayout(make(text.substring(0, cut), options)->impl_));
  start->partial_ = true;
  return start;
}

bool TextLayout::isPartial() const { return partial_; }

std::uint64_t TextLayout::linesLaidOut() { return linesLaidOutCount.load(); }

std::size_t TextLayout::heldUnits() {
  return static_cast<std::size_t>(std::max<std::int64_t>(0, heldUnitsCount.load()));
}

const AttributedString& TextLayout::text() const { return impl_->text; }
const TextLayoutOptions& TextLayout::options() const { return impl_->options; }
bool TextLayout::isTruncated() const { return impl_->truncated; }
std::size_t TextLayout::visibleLength() const { return impl_->visibleLength; }
Size TextLayout::size() const { return impl_->size; }
const std::vector<TextLine>& TextLayout::lines() const { return impl_->shown(); }

double TextLayout::firstLineHeight() const {
  const Impl& impl = *impl_;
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
  while (segment + 1 < impl.refs[index].segments) {
    const Piece& piece = *impl.runs[impl.segmentOf(index, segment).run].piece;
    if (point.x < impl.dxOf(index, segment) + piece.stretchStart + piece.stretchAdvance) break;
    ++segment;
  }
  Impl::Placed placed = impl.place(index, segment);
  int unit = placed.line.xToCursor(point.x, QTextLine::CursorBetweenCharacters);
  unit = std::clamp(unit, placed.info->from, placed.info->contentTo);
  return std::min(impl.byteOf(placed.unitBase + unit), impl.visibleLength);
}

Rect TextLayout::caretRect(std::size_t offset) const {
  const Impl& impl = *impl_;
  impl.shown();
  if (impl.refs.empty()) return {};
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
  start = std::min(start, impl.text.length());
  end = std::min(end, impl.text.length());
  if (start == end || impl.refs.empty()) return rects;
  const int from = impl.unitOf(start);
  const int to = impl.unitOf(end);
  // Lines before the one that holds `start` are not touched.
  std::size_t first = lineIndexAt(start);
  while (first > 0 && impl.lineEndUnit(first - 1) > from) --first;
  for (std::size_t i = first; i < impl.lines.size(); ++i) {
    const int lineStart = impl.lineStartUnit(i);
    const int lineEnd = impl.lineEndUnit(i);
    if (to <= lineStart) break;
    if (from >= lineEnd) continue;
    const int content = impl.contentEndUnit(i);
    double x1 = std::numeric_limits<double>::infinity();
    double x2 = -std::numeric_limits<double>::infinity();
    const std::uint32_t segments = impl.refs[i].segments;
    for (std::uint32_t k = 0; k < segments; ++k) {
      const Impl::At at = impl.segmentOf(i, k);
      const Impl::Run& run = impl.runs[at.run];
      const Piece& piece = *run.piece;
      const PieceLine& info = piece.lines[at.line];
      const int base = run.unitBase;
      const int segmentStart = base + info.from;
      const int segmentEnd = base + info.contentTo;
      if (to <= segmentStart || from > segmentEnd || (from == segmentEnd && k + 1 < segments))
        continue;
      const int a = std::max(from, segmentStart);
      const int b = std::min(to, segmentEnd);
      // A line selected whole takes the ends it had before, where Qt puts
      // them: at the line's x in its fixed-point units (left to right only).
      const bool whole = a == segmentStart && b == segmentEnd &&
                         impl.textOption.textDirection() == Qt::LeftToRight;
      const double dx = fixedPoint(impl.dxOf(i, k));
      std::optional<std::pair<double, double>> ends;
      if (whole) {
        std::lock_guard lock(piece.mutex);
        if (at.line < piece.extents.size() && !std::isnan(piece.extents[at.line].first))
          ends = std::pair{dx + piece.extents[at.line].first, dx + piece.extents[at.line].second};
      }
      if (!ends) {
        Impl::Placed placed = impl.place(i, k);
        ends = std::pair{placed.line.cursorToX(a - base),
                         placed.line.cursorToX(std::max(a, b) - base)};
        if (whole) {
          auto& extents = piece.extents;
          if (extents.size() < piece.lines.size())
            extents.resize(piece.lines.size(), {std::nan(""), std::nan("")});
          extents[at.line] = {ends->first - dx, ends->second - dx};
        }
      }
      auto [left, right] = *ends;
      if (right < left) std::swap(left, right);
      x1 = std::min(x1, left);
      x2 = std::max(x2, right);
    }
    if (!(x1 <= x2)) continue;
    if (to > content && content < lineEnd) x2 += kLineBreakSelectionWidth;
    if (x2 <= x1) continue;
    const Rect& frame = impl.lines[i].frame;
    rects.push_back({x1, frame.minY(), x2 - x1, frame.height()});
  }
  return rects;
}

std::optional<std::string> TextLayout::linkAt(Point point) const {
  const Impl& impl = *impl_;
  impl.shown();
  if (impl.refs.empty() || point.y < 0 || point.y >= impl.lines.back().frame.maxY()) return {};
  const std::size_t index = impl.lineAtY(point.y);
  for (std::uint32_t k = 0; k < impl.refs[index].segments; ++k) {
    Impl::Placed placed = impl.place(index, k);
    const int unit = placed.line.xToCursor(point.x, QTextLine::CursorOnCharacter);
    if (unit < placed.info->from || unit >= placed.info->contentTo) continue;
    const double x1 = placed.line.cursorToX(unit);
    const double x2 = placed.line.cursorToX(unit + 1);
    if (point.x < std::min(x1, x2) || point.x > std::max(x1, x2)) continue;
    const std::size_t span = impl.spanAt(placed.unitBase + unit);
    if (span >= impl.spans.size()) return {};
    return impl.spans[span].attributes.link;
  }
  return {};
}

namespace detail {

void drawTextLayout(QPainter& painter, const TextLayout& layout, Point origin,
                    UserInterfaceStyle style) {
  const TextLayout::Impl& impl = layout.impl();
  if (impl.text.empty()) return;
  impl.shown();
  painter.save();
  painter.translate(origin.x, origin.y);
  const QRectF clip = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
  // Lines stack downward: with many, the first that reaches into the clip is looked up.
  const bool many = impl.lines.size() > 256;
  std::size_t from = 0;
  if (!clip.isNull() && many) {
    const auto found =
        std::lower_bound(impl.lines.begin(), impl.lines.end(), clip.top(),
                         [](const TextLine& line, double top) { return line.frame.maxY() < top; });
    from = static_cast<std::size_t>(found - impl.lines.begin());
  }
  for (std::size_t i = from; i < impl.refs.size(); ++i) {
    const TextLine& shown = impl.lines[i];
    if (!clip.isNull() && (shown.frame.maxY() < clip.top() || shown.frame.minY() > clip.bottom())) {
      if (many && shown.frame.minY() > clip.bottom()) break;
      continue;
    }
    const std::uint32_t segments = impl.refs[i].segments;
    for (std::uint32_t k = 0; k < segments; ++k) {
      if (!clip.isNull() && segments > 1) {
        // Stretches of a long line outside the clip are skipped.
        const Piece& piece = *impl.runs[impl.segmentOf(i, k).run].piece;
        const double left = impl.dxOf(i, k) + piece.stretchStart;
        const double right =
            left + std::max(piece.stretchAdvance, piece.lines.front().natural + piece.stretchStart);
        if (right < clip.left() - 1 || left > clip.right() + 1) continue;
      }
      TextLayout::Impl::Placed placed = impl.place(i, k);
      const QTextLine& line = placed.line;
      const int base = placed.unitBase;
      const int lineStart = base + placed.info->from;
      const int lineEnd = base + placed.info->contentTo;
      const auto pieces = [&](auto&& visit) {
        for (std::size_t s = impl.spanAt(lineStart);
             s < impl.spans.size() && impl.spans[s].start < lineEnd; ++s) {
          const int a = std::max(impl.spans[s].start, lineStart);
          const int b = std::min(impl.spans[s].end, lineEnd);
          if (a < b) visit(impl.spans[s], a - base, b - base);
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
  }
  painter.restore();
}

}  // namespace detail
}  // namespace tz
