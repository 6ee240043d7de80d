/*
 * Implements the shared behaviour of node contents: where a touch lands, where each kind paints,
 * and how a rebuilt content is compared with the one it replaces. sameAs compares everything drawn
 * in a fixed frame, while looksAlike leaves out what moves with the node, such as root-coordinate
 * origins and paths. For laid-out text, changedAreas narrows a change to bands of lines, carets
 * and selections; returning none means the whole frame. The free functions treat a null content as
 * none, equal only to another null.
 */
#include "swiftui/node_content.h"

#include <algorithm>
#include <cmath>

#include "swiftui/node.h"

namespace tz::ui {

namespace {

// Clamps `p` into the core rectangle shrunk by `radius` and tests the distance to that nearest
// core point. For a 100×40 rect, a radius of 30 is capped to 20; the point (2,2) maps to (20,20),
// about 25.5 away, so it is outside.
bool insideRoundedRect(const Rect& r, double radius, Point p) {
  if (!r.contains(p)) return false;
  // Capping the radius at half the shorter side keeps minX + radius ≤ maxX − radius, which
  // std::clamp requires.
  radius = std::min({radius, r.width() / 2, r.height() / 2});
  if (radius <= 0) return true;
  const double cx = std::clamp(p.x, r.minX() + radius, r.maxX() - radius);
  const double cy = std::clamp(p.y, r.minY() + radius, r.maxY() - radius);
  return std::hypot(p.x - cx, p.y - cy) <= radius;
}

bool insideEllipse(const Rect& r, Point p) {
  // A zero-sized rect takes nothing; this also keeps the divisions below away from zero.
  if (r.width() <= 0 || r.height() <= 0) return false;
  const double dx = (p.x - r.midX()) / (r.width() / 2);
  const double dy = (p.y - r.midY()) / (r.height() / 2);
  return dx * dx + dy * dy <= 1;
}

// Pictures made again for a rebuilt node are compared by their pixels.
bool samePicture(const std::optional<tz::Image>& a, const std::optional<tz::Image>& b) {
  // Two absent pictures are the same. Pictures that are unequal as Images still match when both
  // have bitmaps with equal scale, orientation, size and bytes.
  if (a.has_value() != b.has_value()) return false;
  if (!a || *a == *b) return true;
  const auto& x = a->bitmap();
  const auto& y = b->bitmap();
  return x && y && a->scale() == b->scale() && a->orientation() == b->orientation() &&
         x->width == y->width && x->height == y->height && x->bytes == y->bytes;
}

}  // namespace

// By default a touch anywhere in the frame lands on the content.
bool NodeContent::takesTouch(const Node& node, Point p) const { return node.frame.contains(p); }

std::optional<Rect> NodeContent::drawnArea(const Node& node) const {
  // The margin is the stroke width plus 3 on each side. A stroke of 2 grows the frame by 5 per
  // edge.
  const double reach = 1 + std::max(0.0, strokeWidth());
  return node.frame.insetBy(-reach - 2, -reach - 2);
}

bool sameContent(const NodeContent* a, const NodeContent* b) {
  // A null content equals only another null.
  if (!a || !b) return a == b;
  return a->sameAs(*b);
}

bool contentLooksAlike(const NodeContent* a, const NodeContent* b) {
  if (!a || !b) return a == b;
  return a->looksAlike(*b);
}

namespace {

// Whether two layouts draw the same: one layout, or layouts of the same text
// and options (a text shown meanwhile by another layout draws otherwise).
bool drawSame(const std::shared_ptr<const TextLayout>& a,
              const std::shared_ptr<const TextLayout>& b) {
  // Either the same layout object, or layouts with the same partial flag, options and text.
  if (a == b) return true;
  return a && b && a->isPartial() == b->isPartial() && a->options() == b->options() &&
         a->text() == b->text();
}

}  // namespace

// caretBlink is compared by pointer. Flipping the shared phase in place therefore keeps two
// contents equal here.
bool TextContent::sameText(const TextContent& o) const {
  return text == o.text && font == o.font && foregroundColor == o.foregroundColor &&
         textAlignment == o.textAlignment && lineLimit == o.lineLimit && textScale == o.textScale &&
         attributedText == o.attributedText && selectedRange == o.selectedRange &&
         caretOffset == o.caretOffset && caretBlink == o.caretBlink &&
         drawSame(textLayout, o.textLayout) && textOrigin == o.textOrigin;
}

// Leaves out textOrigin and the font, alignment, line limit and scale fields. When both sides have
// layouts, drawSame still compares their options.
bool TextContent::textLooksAlike(const TextContent& o) const {
  return text == o.text && foregroundColor == o.foregroundColor &&
         attributedText == o.attributedText && selectedRange == o.selectedRange &&
         caretOffset == o.caretOffset && caretBlink == o.caretBlink &&
         drawSame(textLayout, o.textLayout);
}

namespace {

// Room a line's glyphs, caret and selection may take past its box.
constexpr double kLineSlack = 4;

using Runs = std::vector<AttributedString::Run>;

// The first run that ends after byte `at`.
std::size_t runAfter(const Runs& runs, std::size_t at) {
  // The runs must be sorted by location. The result is runs.size() when no run ends after `at`.
  // For runs [0,5) and [5,10), an `at` of 5 gives 1.
  const auto found = std::upper_bound(
      runs.begin(), runs.end(), at,
      [](std::size_t v, const auto& run) { return v < run.location + run.length; });
  return static_cast<std::size_t>(found - runs.begin());
}

// Whether the bytes [from, from + length) of two texts carry the same
// attributes; only the runs over them are looked at.
bool sameAttributes(const AttributedString& a, std::size_t aFrom, const AttributedString& b,
                    std::size_t bFrom, std::size_t length) {
  const Runs& x = a.runs();
  const Runs& y = b.runs();
  std::size_t i = runAfter(x, aFrom);
  std::size_t j = runAfter(y, bFrom);
  // Walks both run lists in step, advancing by the shortest span before any run boundary. Bytes in
  // a gap between runs must meet a gap on the other side. For x = [0,3)A [3,6)B and y = [10,16)A
  // with length 6, the first 3 bytes match and the next step fails on B against A.
  for (std::size_t done = 0; done < length;) {
    const std::size_t p = aFrom + done;
    const std::size_t q = bFrom + done;
    // A byte lies in run i or in the gap before it, since earlier runs were skipped.
    const bool inX = i < x.size() && x[i].location <= p;
    const bool inY = j < y.size() && y[j].location <= q;
    if (inX != inY || (inX && !(x[i].attributes == y[j].attributes))) return false;
    std::size_t step = length - done;
    if (inX) {
      step = std::min({step, x[i].location + x[i].length - p, y[j].location + y[j].length - q});
    } else {
      if (i < x.size()) step = std::min(step, x[i].location - p);
      if (j < y.size()) step = std::min(step, y[j].location - q);
    }
    done += step;
    // A run that ended within this step is left behind so the next step reads the following one.
    if (i < x.size() && x[i].location + x[i].length <= aFrom + done) ++i;
    if (j < y.size() && y[j].location + y[j].length <= bFrom + done) ++j;
  }
  return true;
}

}  // namespace

std::optional<std::vector<Rect>> TextContent::changedLines(const TextContent& before,
                                                           const Node& node) const {
  // Without both layouts, or with a moved origin, no line-wise answer is possible, so the whole
  // frame changes.
  if (!textLayout || !before.textLayout || !(textOrigin == before.textOrigin)) return std::nullopt;
  const TextLayout& was = *before.textLayout;
  const TextLayout& now = *textLayout;
  // An empty text is excluded from line-wise comparison, so the whole frame counts as changed.
  if (!(was.options() == now.options()) || was.text().empty() || now.text().empty())
    return std::nullopt;
  const std::vector<TextLine>& a = was.lines();
  const std::vector<TextLine>& b = now.lines();
  const std::string& x = was.text().string();
  const std::string& y = now.text().string();
  // Lines are matched by their place: one that shows the same text in the
  // same box draws the same.
  std::vector<std::pair<double, double>> bands;
  const auto band = [&](const TextLine& line) {
    bands.emplace_back(line.frame.minY(), line.frame.maxY());
  };
  // Lines are paired by index. A line present on only one side always adds its band.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    if (i < a.size() && i < b.size()) {
      const TextLine& l = a[i];
      const TextLine& m = b[i];
      const std::size_t length = l.end - l.start;
      // A line counts as unchanged only with equal frame, baseline, byte length, bytes and
      // attributes.
      if (l.frame == m.frame && l.baseline == m.baseline && m.end - m.start == length &&
          x.compare(l.start, length, y, m.start, length) == 0 &&
          sameAttributes(was.text(), l.start, now.text(), m.start, length))
        continue;
    }
    if (i < a.size()) band(a[i]);
    if (i < b.size()) band(b[i]);
  }
  // The caret and the selection, where they were and where they are.
  if (caretOffset != before.caretOffset) {
    // Covers both the line the caret left and the line it now sits on.
    if (before.caretOffset) band(a[was.lineIndexAt(*before.caretOffset)]);
    if (caretOffset) band(b[now.lineIndexAt(*caretOffset)]);
  }
  if (selectedRange != before.selectedRange) {
    const auto covered = [&](const TextLayout& layout,
                             const std::optional<std::pair<std::size_t, std::size_t>>& range) {
      if (!range) return;
      // A selection may run backwards, so its ends are ordered before the line lookup.
      const std::size_t first = layout.lineIndexAt(std::min(range->first, range->second));
      const std::size_t last = layout.lineIndexAt(std::max(range->first, range->second));
      bands.emplace_back(layout.lines()[first].frame.minY(), layout.lines()[last].frame.maxY());
    };
    covered(was, before.selectedRange);
    covered(now, selectedRange);
  }
  // Sorting by top lets a single pass merge overlapping or close bands.
  std::sort(bands.begin(), bands.end());
  std::vector<Rect> areas;
  const Rect& frame = node.frame;
  for (std::size_t i = 0; i < bands.size();) {
    double top = bands[i].first;
    double bottom = bands[i].second;
    // Bands are merged when the gap is at most 2 × kLineSlack, that is 8. The bands (0,20),
    // (25,40) and (60,80) merge into (0,40) and (60,80). The first becomes the rect x = frame.minX
    // − 4, y = textOrigin.y − 4, width = frame.width + 8, height 48.
    for (++i; i < bands.size() && bands[i].first <= bottom + 2 * kLineSlack; ++i)
      bottom = std::max(bottom, bands[i].second);
    areas.push_back({frame.minX() - kLineSlack, textOrigin.y + top - kLineSlack,
                     frame.width() + 2 * kLineSlack, bottom - top + 2 * kLineSlack});
  }
  // An empty list means nothing differs.
  return areas;
}

std::optional<std::vector<Rect>> TextContent::changedAreas(const NodeContent& before,
                                                           const Node& node) const {
  // as<> matches only the exact kind, because each ContentKind overrides ofKind with its own tag.
  // A TextInputContent is therefore not a TextContent here, and the whole frame counts.
  const auto* o = before.as<TextContent>();
  if (!o) return std::nullopt;
  return changedLines(*o, node);
}

std::optional<std::vector<Rect>> TextInputContent::changedAreas(const NodeContent& before,
                                                                const Node& node) const {
  // A changed placeholder or focus, or an empty side where the placeholder shows, redraws the
  // whole frame.
  const auto* o = before.as<TextInputContent>();
  // An empty field shows its placeholder.
  if (!o || placeholder != o->placeholder || isFocused != o->isFocused || text.empty() ||
      o->text.empty())
    return std::nullopt;
  return changedLines(*o, node);
}

bool TextContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<TextContent>();
  return o && sameText(*o);
}

bool TextContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<TextContent>();
  return o && textLooksAlike(*o);
}

bool TextInputContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<TextInputContent>();
  // An input also differs by placeholder and focus.
  return o && sameText(*o) && placeholder == o->placeholder && isFocused == o->isFocused;
}

bool TextInputContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<TextInputContent>();
  return o && textLooksAlike(*o);
}

std::optional<Rect> ImageContent::drawnArea(const Node& node) const {
  // A resizable picture or symbol is drawn inside its frame, so the default margin applies.
  if (resizable || isSymbol) return NodeContent::drawnArea(node);
  // A picture at its own size may reach past the frame.
  if (!image || !image->hasBitmap()) return std::nullopt;
  const Size natural = image->size();
  const Rect& frame = node.frame;
  // The natural-size picture is centred on the frame and joined with it. A 20×20 frame at the
  // origin with a 40×10 picture gives (−10,0,40,20), grown to (−11,−1,42,22).
  return frame
      .unionWith({frame.midX() - natural.width / 2, frame.midY() - natural.height / 2,
                  natural.width, natural.height})
      .insetBy(-1, -1);
}

bool ImageContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ImageContent>();
  // Pixels are compared via samePicture, along with the name, flags, font and tint.
  return o && samePicture(image, o->image) && imageName == o->imageName &&
         isSymbol == o->isSymbol && resizable == o->resizable && font == o->font &&
         foregroundColor == o->foregroundColor;
}

bool ImageContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<ImageContent>();
  // Only the presence of a picture is compared, not its pixels.
  return o && imageName == o->imageName && image.has_value() == o->image.has_value() &&
         foregroundColor == o->foregroundColor;
}

// Circles, ellipses, capsules and rounded rectangles take touches in their
// outline, everything else in its frame; a shape that paints nothing takes none.
bool ShapeContent::takesTouch(const Node& node, Point p) const {
  // A shape with no stroke and no visible fill takes no touch.
  if (!stroke && (!fill || (fill->kind == Fill::Kind::color && fill->color.alpha() <= 0))) {
    return false;
  }
  const Rect& r = node.frame;
  switch (outline) {
    case ShapeOutline::circle:
      // The circle is centred in the frame, with half the shorter side as its radius.
      return std::hypot(p.x - r.midX(), p.y - r.midY()) <= std::min(r.width(), r.height()) / 2;
    case ShapeOutline::ellipse:
      return insideEllipse(r, p);
    case ShapeOutline::capsule:
      // A capsule is a rounded rectangle whose radius is half its shorter side.
      return insideRoundedRect(r, std::min(r.width(), r.height()) / 2, p);
    case ShapeOutline::roundedRectangle:
      return insideRoundedRect(r, cornerRadius, p);
    case ShapeOutline::frame:
      break;
  }
  return r.contains(p);
}

bool ShapeContent::paintsNothing() const {
  // A dynamic colour may resolve to a visible one in another scheme, so it is not counted as
  // painting nothing.
  return !stroke && (!fill || (fill->kind == Fill::Kind::color && !fill->color.isDynamic() &&
                               fill->color.alpha() <= 0));
}

std::optional<Rect> ShapeContent::drawnArea(const Node& node) const {
  // Without a path, the frame-based default applies, widened by strokeWidth().
  if (path.isEmpty()) return NodeContent::drawnArea(node);
  // The path's bounds are grown by 1 plus the line width.
  const double spread = 1 + (stroke ? std::max(0.0, stroke->lineWidth) : 0);
  return path.boundingBox().insetBy(-spread, -spread);
}

bool ShapeContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ShapeContent>();
  // The path is in root coordinates, so a moved shape is not sameAs but may still be looksAlike,
  // which drops the path.
  return o && path == o->path && fill == o->fill && stroke == o->stroke &&
         cornerRadius == o->cornerRadius;
}

bool ShapeContent::looksAlike(const NodeContent& other) const {
  const auto* o = other.as<ShapeContent>();
  return o && fill == o->fill && stroke == o->stroke && cornerRadius == o->cornerRadius;
}

bool ToggleContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<ToggleContent>();
  // Only the switch state and track fill are compared. looksAlike falls back to sameAs.
  return o && isOn == o->isOn && fill == o->fill;
}

bool ProgressContent::sameAs(const NodeContent& other) const {
  // Only the progress value and tint are compared.
  const auto* o = other.as<ProgressContent>();
  return o && progress == o->progress && tint == o->tint;
}

}  // namespace tz::ui
