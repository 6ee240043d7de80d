#pragma once

// Private to the text layout: the parts of a text laid out by one Qt layout
// each, and the sizes that decide how a text is cut into them.

#include <QFont>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "graphics/attributed_string.h"

namespace tz::detail {

inline constexpr char16_t kLineSeparator = 0x2028;
inline constexpr char16_t kNoBreakSpace = 0x00A0;
inline constexpr char16_t kObjectReplacement = 0xFFFC;
inline constexpr char16_t kZeroWidthSpace = 0x200B;
inline constexpr char16_t kZeroWidthJoiner = 0x200D;
// Lines never grow past what Qt's fixed-point positions hold.
inline constexpr double kUnboundedWidth = 1e7;

// Sizes in UTF-16 units. A text up to kLongParagraph is laid out whole by
// one Qt layout, and so is each paragraph of a longer text up to that size.
// A longer paragraph is wrapped in windows of kWindow units (kLimitedWindow
// under a line limit; more when a window holds no whole line), each keeping
// the lines that end at least kWindowMargin before its cut; without wrapping
// it is one line laid out in stretches of about kStretch units, each shaped
// with kStretchContext units of the text on either side.
inline constexpr int kLongParagraph = 4096;
inline constexpr int kWindow = 2048;
inline constexpr int kLimitedWindow = 512;  // when only a few lines are wanted
inline constexpr int kWindowMargin = 64;
inline constexpr int kStretch = 512;
inline constexpr int kStretchContext = 16;
// Non-ASCII text maps units to bytes from a mark every this many units.
inline constexpr int kCheckpointStep = 1024;
// The pieces of layouts of longer texts let their Qt layouts go when those
// of all such pieces hold more than kLiveBudget units; they are laid out
// again when drawn or hit-tested.
inline constexpr int kSmallText = 16384;
inline constexpr std::int64_t kLiveBudget = 32768;
// What pieces and Qt layouts hold besides their texts, measured roughly
// with glibc's allocator for paragraphs of about 80 units.
inline constexpr std::size_t kPieceOverhead = 1024;
inline constexpr std::size_t kFormatBytes = 64;
inline constexpr std::size_t kQtLayoutOverhead = 3072;
inline constexpr std::size_t kQtBytesPerUnit = 16;

// Process-wide figures for tests: lines Qt has broken for layouts, and the
// UTF-16 units of the Qt layouts held now.
inline std::atomic<std::uint64_t> linesLaidOutCount{0};
inline std::atomic<std::int64_t> heldUnitsCount{0};

inline bool isLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// UTF-16 units of the character whose first byte is `lead`.
inline int unitsOfLead(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }

// The heights and style of a line; the lines of a piece share a few.
struct LineMetrics {
  double qtAscent = 0;
  double qtDescent = 0;
  double qtHeight = 0;
  double ascent = 0;  // with images and raised or lowered runs
  double descent = 0;
  double spacing = 0;  // added below the line
  TextAlignment alignment = TextAlignment::natural;
  // How far the ink of the last word of a wrapped line that ends in spaces
  // reaches past its natural width: Qt keeps the word on the line only when
  // that fits too, so the line needs this much more to keep its words.
  double overhang = 0;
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
      widest = std::max(widest, lines[i].natural + m.overhang);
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

}  // namespace tz::detail
