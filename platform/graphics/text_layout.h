#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/geometry.h"

namespace tz {

struct TextLayoutOptions {
  // Lines wrap at this width; infinity: they break only at line breaks.
  double width = std::numeric_limits<double>::infinity();
  // A word wider than the width runs past it instead of being broken.
  bool keepsWordsWhole = false;
  // At most this many lines (0: any). Text cut by the limit ends with an
  // ellipsis on the last line.
  int lineLimit = 0;
  // Replaces every paragraph's alignment when set.
  std::optional<TextAlignment> alignment;
  // Fills what runs leave unset (font, colours, paragraph style, kern); the
  // font also sizes the one empty line of empty text.
  TextAttributes defaults;

  friend bool operator==(const TextLayoutOptions&, const TextLayoutOptions&) = default;
};

// One laid-out line. Offsets are bytes into TextLayout::text().
struct TextLine {
  std::size_t start = 0;
  std::size_t end = 0;  // past its line break, if it has one
  Rect frame;           // from its first glyph (after alignment), natural width, full height
  double baseline = 0;  // y of the baseline

  friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Attributed text laid out in lines: wrapping, line limit with a tail
// ellipsis, alignment, line spacing, inline images. Coordinates are points
// with the top-left of the layout box at 0,0; the box is `width` wide (or as
// wide as the widest line when the width is infinite). Offsets are bytes into
// the UTF-8 text, snapped to characters. Needs a Qt application.
class TextLayout {
 public:
  static constexpr double kCaretWidth = 2;

  explicit TextLayout(const AttributedString& text, const TextLayoutOptions& options = {});
  // A layout from a small cache, reused while the text and options stay the same.
  static std::shared_ptr<const TextLayout> make(const AttributedString& text,
                                                const TextLayoutOptions& options = {});

  // Texts at least this long (bytes) are better laid out by makeSoon: Qt
  // shapes about a megabyte a second.
  static constexpr std::size_t kBackgroundMinimum = 128 * 1024;
  // The layout of a long text when it is ready; else the text is laid out on
  // a worker (once, however often it is asked for) and this gives a layout
  // of its beginning (isPartial), and `whenReady` runs on the worker once
  // makeSoon has the whole. Shorter texts are laid out at once, as by make.
  static std::shared_ptr<const TextLayout> makeSoon(const AttributedString& text,
                                                    const TextLayoutOptions& options,
                                                    std::function<void()> whenReady);
  // Whether this is the beginning of a text still laid out on the worker.
  bool isPartial() const;
  // These lines drawn with the runs of `text`, laid out again nowhere: for
  // a text of the same characters that differs only in what moves no glyph
  // (colours, underline, strikethrough, links), with options that differ at
  // most in their default colours. Null for any other text, and for a
  // partial or truncated layout.
  std::shared_ptr<const TextLayout> recoloured(const AttributedString& text,
                                               const TextLayoutOptions& options) const;

  // The text shown: the text given, or its beginning and an ellipsis when
  // the line limit cut it. Offsets below visibleLength() mean the same in both.
  const AttributedString& text() const;
  const TextLayoutOptions& options() const;
  bool isTruncated() const;
  std::size_t visibleLength() const;

  // The widest line and the total height; zero for empty text.
  Size size() const;
  // At least one line (empty text has one empty line). Made when first
  // asked: a layout only measured never makes them.
  const std::vector<TextLine>& lines() const;
  // The first line's height, without making the lines.
  double firstLineHeight() const;
  // The line that shows the caret at `offset`.
  std::size_t lineIndexAt(std::size_t offset) const;

  // The caret position nearest to a point (the nearest line, then the
  // nearest character edge in it).
  std::size_t offsetAt(Point point) const;
  // The caret before the character at `offset`: kCaretWidth wide, line high.
  Rect caretRect(std::size_t offset) const;
  // The boxes that highlight the byte range, one per line it touches.
  std::vector<Rect> selectionRects(std::size_t start, std::size_t end) const;
  // The link of the character under the point, if it has one.
  std::optional<std::string> linkAt(Point point) const;

  // Lets go of the layouts make and makeSoon keep that nothing else holds:
  // the window calls it once it comes to rest.
  static void releaseUnused();

  // Process-wide figures for tests: the lines Qt has broken for layouts so
  // far (laying lines out again to draw them does not count), the UTF-16
  // units of the Qt layouts held now, and the layouts asked of make so far
  // (found in its cache or laid out).
  static std::uint64_t linesLaidOut();
  static std::size_t heldUnits();
  static std::uint64_t layoutsAskedFor();

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  explicit TextLayout(std::shared_ptr<const Impl> impl);
  // Lays the text out, building on `previous` (a layout of an earlier text
  // with the same options) where the text is the same.
  static std::shared_ptr<const Impl> build(const AttributedString& text,
                                           const TextLayoutOptions& options, const Impl* previous);

  std::shared_ptr<const Impl> impl_;
  bool partial_ = false;
};

}  // namespace tz
