/*
 * Sizes and places the layout node types: stacks, z-stacks, spacers, dividers, text, images,
 * shapes, padding, frames, layered content, offsets, safe-area handling, aspect ratios, scroll
 * views and geometry readers. Each computeSize answers a proposal whose width and height may be
 * unspecified. Each placeChildren receives the final frame and safe area and positions the
 * children, usually by asking their size again for that frame and aligning them inside it. Text
 * sizes, widest words and cut widths are kept in per-thread caches keyed by the text and what it
 * was measured with. A scroll view places its content in repeated passes until lazy rows stop
 * changing its length and any scroll target stops moving.
 */
#include "swiftui/detail/layout_nodes.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

#include "graphics/attributed_string.h"
#include "graphics/text_measurer.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/lazy_stack.h"
#include "swiftui/detail/text_nodes.h"
#include "uikit/label_fitting.h"
#include "uikit/scroll_indicator_metrics.h"

namespace tz::ui::detail {

namespace {

// The high bound is applied before the low one, so the low bound wins when they cross: value 50
// with low 80 and high 60 becomes 60, then 80.
double clampValue(double value, std::optional<double> low, std::optional<double> high) {
  if (high && value > *high) value = *high;
  if (low && value < *low) value = *low;
  return value;
}

// An unspecified length stays unspecified. A finite one loses `by` but never goes below zero, so a
// proposal narrower than the insets still yields a valid proposal of 0.
std::optional<double> shrink(std::optional<double> value, double by) {
  if (!value) return value;
  return std::max(0.0, *value - by);
}

}  // namespace

// Sets the back pointer and appends the child. It does not detach the child from any earlier
// parent.
void adopt(Node& parent, const NodePtr& child) {
  child->parent = &parent;
  parent.children.push_back(child);
}

// The child is offered the whole area, placed at its own size aligned inside that area, and given
// the part of the parent's safe area that its rect still overlaps.
void placeChild(Node& parent, Node& child, const Rect& area, Alignment alignment,
                const EdgeInsets& safeArea) {
  const Size size = child.sizeThatFits(ProposedSize::of(area.size));
  const Rect rect(alignedOrigin(area, size, alignment), size);
  child.place(rect, childSafeArea(parent.frame, safeArea, rect));
}

// Stacks: children share the length along the axis; the least flexible of the
// highest layout priority are offered their share first.
std::vector<Size> StackNode::allocate(double total, std::optional<double> acrossProposal) {
  // Every child is measured at zero and at infinite length along the axis; the difference is its
  // flexibility. For example, take a total of 100 with spacing 10, a fixed child A of 30 and a
  // fully flexible child B, both at one priority. A goes first with a share of 45 and takes 30,
  // then B is offered the remaining 60.
  const std::size_t count = children.size();
  std::vector<Size> sizes(count);
  std::vector<double> minimum(count), flexibility(count);
  for (std::size_t i = 0; i < count; ++i) {
    Node& child = *children[i];
    minimum[i] = along(child.sizeThatFits(proposalOf(0.0, acrossProposal, axis_)), axis_);
    const double maximum =
        along(child.sizeThatFits(proposalOf(infinity, acrossProposal, axis_)), axis_);
    flexibility[i] = maximum - minimum[i];
  }
  // Both callers return early when there are no children, so count is at least one and `count - 1`
  // does not wrap.
  double remaining = total - spacing_ * static_cast<double>(count - 1);
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  // The distinct priorities are collected highest first, so each group is offered its space before
  // any group of lower priority.
  std::vector<double> priorities;
  for (const NodePtr& child : children) priorities.push_back(child->layout.priority);
  std::sort(priorities.begin(), priorities.end(), std::greater<>());
  priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
  for (double priority : priorities) {
    std::vector<std::size_t> group;
    // The minimum lengths of lower-priority children are held back, so a higher group cannot take
    // the room those children need. For example, with 200 left and a lower child whose minimum is
    // 50, the higher group shares only 150.
    double lowerMinimum = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (children[i]->layout.priority == priority) group.push_back(i);
      if (children[i]->layout.priority < priority) lowerMinimum += minimum[i];
    }
    // The sort is stable, so children of equal flexibility keep their order of declaration.
    std::stable_sort(group.begin(), group.end(),
                     [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
    double available = remaining - lowerMinimum;
    std::size_t left = group.size();
    for (std::size_t i : group) {
      // Each child is offered an equal part of what is still available, and never a negative
      // length.
      const double share = std::max(0.0, available / static_cast<double>(left));
      sizes[i] = children[i]->sizeThatFits(proposalOf(share, acrossProposal, axis_));
      available -= along(sizes[i], axis_);
      // `remaining` carries over to the next, lower priority group, so that group shares only what
      // the children already sized left.
      remaining -= along(sizes[i], axis_);
      --left;
    }
  }
  return sizes;
}

// With no children the stack is zero long along its axis; across, it fills the proposal only when
// it fills across, and it is 0 when that proposal is unspecified.
Size StackNode::computeSize(const ProposedSize& proposal) {
  const std::optional<double> acrossProposal = across(proposal, axis_);
  if (children.empty()) {
    return sizeOf(0, fillsAcross_ ? acrossProposal.value_or(0) : 0, axis_);
  }
  std::vector<Size> sizes;
  // A specified length is divided by priority and flexibility. An unspecified one gives each child
  // its ideal length instead.
  if (const auto total = along(proposal, axis_)) {
    sizes = allocate(*total, acrossProposal);
  } else {
    for (const NodePtr& child : children)
      sizes.push_back(child->sizeThatFits(proposalOf(std::nullopt, acrossProposal, axis_)));
  }
  double length = spacing_ * static_cast<double>(children.size() - 1);
  double thickness = 0;
  for (const Size& size : sizes) {
    length += along(size, axis_);
    thickness = std::max(thickness, across(size, axis_));
  }
  // Filling across only widens the stack to a finite proposal; it never narrows the thickness the
  // children need.
  if (fillsAcross_ && acrossProposal && std::isfinite(*acrossProposal))
    thickness = std::max(thickness, *acrossProposal);
  return sizeOf(length, thickness, axis_);
}

// The allocation is run again for the final frame, so the children are placed at the sizes they
// have for that frame rather than for an earlier proposal.
void StackNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  if (children.empty()) return;
  const std::vector<Size> sizes = allocate(along(frame.size, axis_), across(frame.size, axis_));
  double cursor = axis_ == Axis::vertical ? frame.origin.y : frame.origin.x;
  for (std::size_t i = 0; i < children.size(); ++i) {
    Rect slot;
    if (axis_ == Axis::vertical) {
      // Each slot spans the frame's full thickness and the child's own length. The child is
      // aligned inside its slot, and the cursor then moves on by that length plus the spacing.
      slot = Rect(frame.origin.x, cursor, frame.size.width, sizes[i].height);
    } else {
      slot = Rect(cursor, frame.origin.y, sizes[i].width, frame.size.height);
    }
    const Rect rect(alignedOrigin(slot, sizes[i], alignment_), sizes[i]);
    children[i]->place(rect, childSafeArea(frame, safeArea, rect));
    cursor += along(sizes[i], axis_) + spacing_;
  }
}

Size ZStackNode::computeSize(const ProposedSize& proposal) {
  // Children of the highest layout priority are sized first; the others are
  // offered the size those take.
  double top = -infinity;
  // `top` stays at minus infinity when there are no children, and the size is then left as
  // default-constructed.
  for (const NodePtr& child : children) top = std::max(top, child->layout.priority);
  Size result;
  bool anyLower = false;
  for (const NodePtr& child : children) {
    if (child->layout.priority < top) {
      anyLower = true;
      continue;
    }
    // For example, a text at priority 0 with a background at -1: the text is sized to the
    // proposal, and the background is then offered exactly the text's size.
    const Size size = child->sizeThatFits(proposal);
    result.width = std::max(result.width, size.width);
    result.height = std::max(result.height, size.height);
  }
  if (!anyLower) return result;
  const ProposedSize offer = ProposedSize::of(result);
  for (const NodePtr& child : children) {
    if (child->layout.priority >= top) continue;
    const Size size = child->sizeThatFits(offer);
    result.width = std::max(result.width, size.width);
    result.height = std::max(result.height, size.height);
  }
  return result;
}

void ZStackNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  // Every child gets the whole frame and is aligned inside it with the stack's alignment.
  for (const NodePtr& child : children) placeChild(*this, *child, frame, alignment_, safeArea);
}

Size SpacerNode::computeSize(const ProposedSize& proposal) {
  // A spacer without an axis fills the proposal, and each unspecified dimension becomes the
  // minimum length.
  if (!axis_) return proposal.replacingUnspecified({minLength_, minLength_});
  // Along its axis the spacer takes the offered length but never less than its minimum: with a
  // minimum of 8 and an offer of 3, it is 8 long and 0 thick.
  const double length = std::max(minLength_, along(proposal, *axis_).value_or(minLength_));
  return sizeOf(length, 0, *axis_);
}

Size DividerNode::computeSize(const ProposedSize& proposal) {
  // A divider is one point thick across its stack's axis and fills the offered length along the
  // other axis. In a horizontal stack it is 1 wide and as tall as the proposal, or 0 when the
  // height is unspecified.
  if (stackAxis_ == Axis::horizontal) return {1, proposal.height.value_or(0)};
  return {proposal.width.value_or(0), 1};
}

void DividerNode::placeChildren(const Rect& frame, const EdgeInsets&) {
  // The drawn path is recomputed from the placed frame, so it follows every layout.
  shape().path = Path::rect(frame);
}

namespace {

// A long text is hashed by its length, its ends and bytes spread over it:
// texts that differ elsewhere only cost a comparison, and a long text is not
// read whole on every look-up.
std::size_t textHash(std::string_view text) {
  constexpr std::size_t kWhole = 1024;
  constexpr std::size_t kEnds = 256;
  constexpr std::size_t kSamples = 64;
  // Texts of up to 1024 bytes are hashed whole.
  if (text.size() <= kWhole) return std::hash<std::string_view>{}(text);
  std::string sampled;
  sampled.reserve(2 * kEnds + kSamples);
  sampled.append(text.substr(0, kEnds)).append(text.substr(text.size() - kEnds));
  // The samples lie at evenly spaced positions size·i/64, from the first byte to just before the
  // end.
  for (std::size_t i = 0; i < kSamples; ++i) sampled += text[text.size() * i / kSamples];
  // The length is mixed in, so long texts whose sampled bytes match but whose lengths differ
  // usually hash apart.
  return std::hash<std::string>{}(sampled) ^ (text.size() * 0x9e3779b97f4a7c15ull);
}

std::size_t mixed(std::size_t hash, std::size_t more) {
  return hash ^ (more + 0x9e3779b9 + (hash << 6) + (hash >> 2));
}

// What a text is measured with besides itself.
struct MeasureWith {
  const TextMeasurer* measurer;
  Font font;
  double width;
  int lineLimit = 0;
  bool operator==(const MeasureWith&) const = default;
  // Each field that is hashed is also compared by `==`, so equal values always hash equal. Font
  // fields left out of the hash only make collisions likelier.
  std::size_t hash() const {
    std::size_t hash = std::hash<double>{}(font.pointSize);
    hash = mixed(hash, static_cast<std::size_t>(font.weight) * 31 +
                           static_cast<std::size_t>(font.design) * 7 + (font.italic ? 1 : 0));
    hash = mixed(hash, std::hash<double>{}(width));
    hash = mixed(hash, static_cast<std::size_t>(lineLimit));
    return mixed(hash, std::hash<const void*>{}(measurer));
  }
};

// Cut widths also by the two heights; stacks ask a text for its size at
// several heights on every layout pass.
struct CutWith {
  MeasureWith measured;
  double height;
  double fullHeight;
  bool operator==(const CutWith&) const = default;
  std::size_t hash() const {
    return mixed(mixed(measured.hash(), std::hash<double>{}(height)),
                 std::hash<double>{}(fullHeight));
  }
};

// Results by text and what else they were worked out with, so that texts
// that did not change are not measured again by the next layout pass. Kept
// per thread; dropped when the installed measurer changes, and when the
// capacity or the bytes of text kept are reached. Looking a text up neither
// copies nor reads it whole.
template <typename With, typename Value>
class MeasuredCache {
 public:
  // `capacity` is the number of entries kept before the whole cache is dropped.
  explicit MeasuredCache(std::size_t capacity) : capacity_(capacity) {}

  template <typename Compute>
  Value get(std::string_view text, const With& with,
            const std::shared_ptr<const TextMeasurer>& measurer, Compute&& compute) {
    // Results from one measurer are not valid for another, so a different measurer empties the
    // cache first.
    if (measurer != measurer_) {
      clear();
      measurer_ = measurer;
    }
    // The look-up goes through a Probe that refers to the caller's text, so finding a cached value
    // copies no text.
    if (auto found = values_.find(Probe{text, with}); found != values_.end()) return found->second;
    const Value value = compute();
    // When full, the whole cache is dropped rather than a single entry. The byte limit, 2 << 20 =
    // 2,097,152 bytes of stored text, keeps a few huge texts from filling memory.
    if (values_.size() >= capacity_ || bytes_ + text.size() > kBytes) clear();
    // Only a missing entry copies its text into an owned Key.
    values_.emplace(Key{std::string(text), with}, value);
    bytes_ += text.size();
    return value;
  }

 private:
  static constexpr std::size_t kBytes = 2 << 20;
  struct Key {
    std::string text;
    With with;
  };
  // A Probe only borrows the text and the `with` value, so it is valid only during the get() call
  // that builds it.
  struct Probe {
    std::string_view text;
    const With& with;
  };
  // Heterogeneous look-up on the unordered_map needs both Hash and Equal to be transparent, and
  // both must treat a Key and a Probe with the same contents alike. Here they do, since both hash
  // with the same formula.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const Key& key) const {
      return mixed(textHash(key.text), key.with.hash());
    }
    std::size_t operator()(const Probe& probe) const {
      return mixed(textHash(probe.text), probe.with.hash());
    }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(const Key& a, const Key& b) const {
      // The small `with` value is compared before the possibly long text.
      return a.with == b.with && a.text == b.text;
    }
    bool operator()(const Probe& a, const Key& b) const {
      return a.with == b.with && a.text == b.text;
    }
    bool operator()(const Key& a, const Probe& b) const { return (*this)(b, a); }
  };
  void clear() {
    values_.clear();
    bytes_ = 0;
  }

  std::size_t capacity_;
  std::size_t bytes_ = 0;
  std::shared_ptr<const TextMeasurer> measurer_;
  std::unordered_map<Key, Value, Hash, Equal> values_;
};

// Results are cached per thread, up to 8192 entries, keyed by text, font, width, line limit and
// measurer.
Size measureText(const std::string& text, const Font& font, double maxWidth, int lineLimit = 0) {
  thread_local MeasuredCache<MeasureWith, Size> cache(8192);
  const auto measurer = textMeasurer();
  return cache.get(text, {measurer.get(), font, maxWidth, lineLimit}, measurer, [&] {
    TextAttributes attributes;
    attributes.font = font;
    return measurer->measure(AttributedString(text, attributes), maxWidth, lineLimit);
  });
}

// Wrapped lines of a long text past its line limit are not laid out to size
// it (stacks ask for sizes at widths as narrow as a letter); one more than
// the limit is, so that a cut text still measures taller than its limit.
// Unwrapped, its whole layout is kept and built on as the text is edited.
constexpr std::size_t kLongText = 4096;
// For example, a 5000-byte text with a line limit of 2 at a width of 200 is laid out to 3 lines. A
// short text, an infinite width or no positive limit gives 0, the same value as measureText's
// default.
int measuredLines(const std::string& text, const std::optional<int>& lineLimit, double maxWidth) {
  return text.size() > kLongText && std::isfinite(maxWidth) && lineLimit && *lineLimit > 0
             ? *lineLimit + 1
             : 0;
}

// Widest words are cached with an infinite width and no line limit, since those do not affect the
// result.
double widestWordOf(const std::string& text, const Font& font) {
  thread_local MeasuredCache<MeasureWith, double> cache(1024);
  const auto measurer = textMeasurer();
  return cache.get(text, {measurer.get(), font, infinity, 0}, measurer, [&] {
    TextAttributes attributes;
    attributes.font = font;
    return measurer->widestWord(AttributedString(text, attributes));
  });
}

double lineHeightOf(const Font& font) { return textMeasurer()->metrics(font).lineHeight(); }

// Laid-out heights are fractional; text this close to its room still fits.
constexpr double kLineTolerance = 0.5;

// The width of `text` cut at the tail with an ellipsis to the lines `height`
// holds, at most `maxWidth` wide; 0 when those are not fewer than the lines
// `fullHeight` holds.
double cutTextWidth(const std::string& text, const Font& font, double maxWidth, double height,
                    double fullHeight) {
  thread_local MeasuredCache<CutWith, double> cache(1024);
  const auto measurer = textMeasurer();
  return cache.get(text, {{measurer.get(), font, maxWidth, 0}, height, fullHeight}, measurer, [&] {
    const double lines = wholeLinesIn(std::ceil(height), font);
    if (lines >= wholeLinesIn(std::ceil(fullHeight), font)) return 0.0;
    // The room is the given number of lines at the height of a single-line "X", plus the
    // tolerance. If wholeLinesIn gives 2 for `height` and 4 for `fullHeight`, the text is cut to
    // what fits in 2 lines; if it gives 4 for both, the result is 0.
    const double limit = lines * measureText("X", font, infinity).height + kLineTolerance;
    // A long text's candidates are laid out only to one line past the room.
    const int measuredLines = text.size() > kLongText ? static_cast<int>(lines) + 1 : 0;
    TextAttributes attributes;
    attributes.font = font;
    const AttributedString cut = truncated(
        AttributedString(text, attributes), NSLineBreakMode::byTruncatingTail,
        [&](const AttributedString& candidate) {
          return measureText(candidate.string(), font, maxWidth, measuredLines).height <= limit;
        });
    // The cut text, ellipsis included, is measured again without a line limit to get its width.
    return measureText(cut.string(), font, maxWidth).width;
  });
}

}  // namespace

double TextNode::fittingScale(const ProposedSize& proposal) const {
  const TextContent& content = text();
  const std::string& text = content.text;
  const Font& font = content.font;
  const std::optional<int>& lineLimit = content.lineLimit;
  const double minimumScaleFactor = content.minimumScaleFactor;
  // No scaling is possible with a minimum factor of 1 or more, and an empty text has nothing to
  // shrink.
  if (minimumScaleFactor >= 1 || text.empty()) return 1;
  const double maxWidth = std::max(0.0, proposal.width.value_or(infinity));
  constexpr double kTolerance = 0.01;
  // A scale fits when no word is wider than the width and the text stays within its line limit. If
  // a height is offered, its size at that scale must also fit that height. Each check allows a
  // tolerance of 0.01.
  const auto fits = [&](double scale) {
    const Font scaled = font.withSize(font.pointSize * scale);
    // A smaller font keeps every word whole before a word is broken.
    if (widestWordOf(text, scaled) > maxWidth + kTolerance) return false;
    const Size size = measureText(text, scaled, maxWidth);
    if (lineLimit && *lineLimit > 0 &&
        size.height > measureText("X", scaled, infinity).height * *lineLimit + kTolerance)
      return false;
    return !proposal.height || sizeAt(scaled, maxWidth).height <= *proposal.height + kTolerance;
  };
  if (fits(1)) return 1;
  double low = minimumScaleFactor;
  // When even the minimum factor does not fit, the text is shown at that minimum and is cut rather
  // than shrunk further.
  if (!fits(low)) return low;
  double high = 1;
  // The search keeps `low` fitting and `high` not fitting. Twelve halvings narrow the gap to (1 −
  // minimum)/4096; with a minimum of 0.5 that is about 0.00012.
  for (int step = 0; step < 12; ++step) {
    const double middle = (low + high) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

// Sizes the text at a given font, capped at its line limit in whole line heights but not cut to
// any offered height. The width is capped at `maxWidth`, and both dimensions are rounded up.
Size TextNode::sizeAt(const Font& shown, double maxWidth) const {
  const std::optional<int>& lineLimit = text().lineLimit;
  Size size =
      measureText(text().text, shown, maxWidth, measuredLines(text().text, lineLimit, maxWidth));
  if (lineLimit && *lineLimit > 0)
    size.height = std::min(size.height, lineHeightOf(shown) * *lineLimit);
  return {std::ceil(std::min(size.width, maxWidth)), std::ceil(size.height)};
}

void TextNode::placeChildren(const Rect& frame, const EdgeInsets&) {
  // The scale is worked out again for the frame the text actually got, and stored on the content
  // for drawing.
  text().textScale = fittingScale(ProposedSize::of(frame.size));
}

// The text is shrunk by its fitting scale, measured, and then capped first at its line limit and
// then at the offered height.
Size TextNode::computeSize(const ProposedSize& proposal) {
  const double maxWidth = std::max(0.0, proposal.width.value_or(infinity));
  const double scale = fittingScale(proposal);
  const Font& font = text().font;
  const std::optional<int>& lineLimit = text().lineLimit;
  const Font shown = scale < 1 ? font.withSize(font.pointSize * scale) : font;
  Size size =
      measureText(text().text, shown, maxWidth, measuredLines(text().text, lineLimit, maxWidth));
  const double lineHeight = lineHeightOf(shown);
  if (lineLimit && *lineLimit > 0) size.height = std::min(size.height, lineHeight * *lineLimit);
  // A lower offer cuts the text to the whole lines that fit, one at least;
  // the ellipsis that ends the last of them may reach past the lines it was
  // cut from. (Text cut by its line limit alone keeps the width of its lines.)
  if (proposal.height && *proposal.height < size.height && lineHeight > 0) {
    const double limited = size.height;
    size.height = std::max(lineHeight, std::floor(*proposal.height / lineHeight) * lineHeight);
    // The cut text may be wider than its lines, because the ellipsis is added, but it is widened
    // only when it was narrower than the width offered.
    if (size.height < limited && size.width < maxWidth) {
      size.width =
          std::max(size.width, cutTextWidth(text().text, shown, maxWidth, size.height, limited));
    }
  }
  size.width = std::min(size.width, maxWidth);
  return {std::ceil(size.width), std::ceil(size.height)};
}

Size ImageNode::computeSize(const ProposedSize& proposal) {
  // A non-resizable image is always its intrinsic size. A resizable one fills the proposal and
  // falls back to its intrinsic size where a dimension is unspecified.
  if (!image().resizable) return intrinsicSize;
  return proposal.replacingUnspecified(intrinsicSize);
}

Size ShapeNode::computeSize(const ProposedSize& proposal) {
  // A shape fills the proposal; 10 is used for each unspecified dimension.
  return proposal.replacingUnspecified({10, 10});
}

void ShapeNode::placeChildren(const Rect& frame, const EdgeInsets&) {
  // The path is rebuilt from the placed frame only when a path function is set.
  if (pathFn_) shape().path = pathFn_(frame);
}

Size PaddingNode::computeSize(const ProposedSize& proposal) {
  if (children.empty()) return {insets_.horizontal(), insets_.vertical()};
  // The child is offered the proposal less the insets, floored at 0, and the insets are added back
  // to its size. With an offered width of 100 and horizontal insets of 32, the child is offered
  // 68.
  const ProposedSize inner{shrink(proposal.width, insets_.horizontal()),
                           shrink(proposal.height, insets_.vertical())};
  const Size size = children.front()->sizeThatFits(inner);
  return {size.width + insets_.horizontal(), size.height + insets_.vertical()};
}

void PaddingNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  if (children.empty()) return;
  // The inset frame is clamped to a non-negative size, and the single child is centred in it.
  Rect inner = frame.insetBy(insets_);
  inner.size.width = std::max(0.0, inner.size.width);
  inner.size.height = std::max(0.0, inner.size.height);
  placeChild(*this, *children.front(), inner, Alignment::center(), safeArea);
}

Size FixedFrameNode::computeSize(const ProposedSize& proposal) {
  // With both dimensions fixed, the child is not consulted at all.
  if (width_ && height_) return {*width_, *height_};
  Size child;
  if (!children.empty()) {
    // The child is offered each fixed dimension, or otherwise the incoming proposal. The frame's
    // size takes the fixed dimensions and the child's size for the rest.
    child = children.front()->sizeThatFits(
        {width_ ? width_ : proposal.width, height_ ? height_ : proposal.height});
  }
  return {width_.value_or(child.width), height_.value_or(child.height)};
}

void FixedFrameNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  // Each child is offered the whole frame and aligned inside it with the frame's alignment.
  for (const NodePtr& child : children) placeChild(*this, *child, frame, alignment_, safeArea);
}

ProposedSize FlexibleFrameNode::childProposal(const ProposedSize& proposal) const {
  ProposedSize result = proposal;
  // An ideal length stands in for an unspecified proposal. Any proposal is then clamped to the
  // bounds, so an offer of 300 with a maximum width of 200 reaches the child as 200.
  if (!result.width && spec_.idealWidth) result.width = spec_.idealWidth;
  if (!result.height && spec_.idealHeight) result.height = spec_.idealHeight;
  if (result.width) result.width = clampValue(*result.width, spec_.minWidth, spec_.maxWidth);
  if (result.height) result.height = clampValue(*result.height, spec_.minHeight, spec_.maxHeight);
  return result;
}

Size FlexibleFrameNode::computeSize(const ProposedSize& proposal) {
  const ProposedSize inner = childProposal(proposal);
  Size child;
  if (!children.empty()) child = children.front()->sizeThatFits(inner);
  auto resolve = [](double childLength, std::optional<double> offered, std::optional<double> ideal,
                    std::optional<double> low, std::optional<double> high) {
    // Without bounds the frame takes its ideal length when nothing is offered, and the child's
    // length otherwise.
    if (!low && !high) return ideal && !offered ? *ideal : childLength;
    // With bounds, the child's length is pulled toward the offer and then clamped. A minimum of
    // 100 with a child of 40 gives max(100, min(40, 300)) = 100. An infinite maximum with an offer
    // of 300 gives min(∞, max(40, 300)) = 300, so the frame fills the offer.
    const double reference = offered.value_or(ideal.value_or(childLength));
    double length = childLength;
    if (low) length = std::max(*low, std::min(length, reference));
    if (high) length = std::min(*high, std::max(length, reference));
    return length;
  };
  return {
      resolve(child.width, proposal.width, spec_.idealWidth, spec_.minWidth, spec_.maxWidth),
      resolve(child.height, proposal.height, spec_.idealHeight, spec_.minHeight, spec_.maxHeight)};
}

void FlexibleFrameNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  for (const NodePtr& child : children) placeChild(*this, *child, frame, spec_.alignment, safeArea);
}

Size LayeredNode::computeSize(const ProposedSize& proposal) {
  if (children.empty()) return {};
  // Only the content child decides the size; the other children are fitted to it when they are
  // placed.
  return children[contentIndex]->sizeThatFits(proposal);
}

// The safe area of `grown`, a frame that reaches out of `frame`.
EdgeInsets grownSafeArea(const Rect& frame, const EdgeInsets& insets, const Rect& grown) {
  // Each inset shrinks by how far `grown` reaches past `frame` on that side, never below zero. A
  // top inset of 47 on a frame grown 47 points upward leaves 0.
  return {std::max(0.0, insets.top - (frame.minY() - grown.minY())),
          std::max(0.0, insets.left - (frame.minX() - grown.minX())),
          std::max(0.0, insets.bottom - (grown.maxY() - frame.maxY())),
          std::max(0.0, insets.right - (grown.maxX() - frame.maxX()))};
}

void LayeredNode::placeChildren(const Rect& given, const EdgeInsets& safeArea) {
  if (children.empty()) return;
  Node& content = *children[contentIndex];
  // The content is placed first because its frame may grow, and the other layers are placed inside
  // the frame it ends up with.
  content.place(given, safeArea);
  // Layers follow a content that grew into the unsafe area.
  EdgeInsets layerSafeArea = safeArea;
  if (content.layout.extendsIntoUnsafeArea) {
    frame = content.frame;
    layout.extendsIntoUnsafeArea = true;
    layerSafeArea = grownSafeArea(given, safeArea, frame);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i == contentIndex) continue;
    // Every other child is placed in this node's frame with its own alignment from `alignments`.
    placeChild(*this, *children[i], frame, alignments[i], layerSafeArea);
  }
}

void EffectNode::placeChildren(const Rect& given, const EdgeInsets& safeArea) {
  // The default placement runs first so that `frame` is final before the clip, content shape and
  // mask are built from it.
  Node::placeChildren(given, safeArea);
  if (clipShapeFn) effects.clipPath = clipShapeFn(frame);
  if (contentShapeFn) mutableInteraction().contentShape = contentShapeFn(frame);
  // The mask is placed with an empty safe area.
  if (effects.mask) placeChild(*this, *effects.mask, frame, maskAlignment, EdgeInsets{});
}

// The offset view is drawn, hit and reported where it moved to.
void OffsetNode::placeChildren(const Rect& given, const EdgeInsets& safeArea) {
  frame = given.offsetBy(dx_, dy_);
  // The children are given the moved frame as it is, without being asked their size again.
  for (const NodePtr& child : children) child->place(frame, safeArea);
}

void IgnoresSafeAreaNode::placeChildren(const Rect& given, const EdgeInsets& safeArea) {
  // The safe area on the ignored edges: the child grows into it.
  EdgeInsets ignored;
  if (edges_.contains(Edge::top)) ignored.top = safeArea.top;
  if (edges_.contains(Edge::leading)) ignored.left = safeArea.left;
  if (edges_.contains(Edge::bottom)) ignored.bottom = safeArea.bottom;
  if (edges_.contains(Edge::trailing)) ignored.right = safeArea.right;
  // With a top safe inset of 47, a frame given at y 47 becomes one at y 0 that is 47 taller. The
  // remaining safe area is 0 on the ignored edges, and unchanged on the others.
  const Rect expanded(given.origin.x - ignored.left, given.origin.y - ignored.top,
                      given.size.width + ignored.left + ignored.right,
                      given.size.height + ignored.top + ignored.bottom);
  const EdgeInsets remaining{safeArea.top - ignored.top, safeArea.left - ignored.left,
                             safeArea.bottom - ignored.bottom, safeArea.right - ignored.right};
  // The modifiers after this one see the grown frame.
  frame = expanded;
  // The flag is set only when the frame actually grew; LayeredNode reads it to follow the grown
  // content.
  layout.extendsIntoUnsafeArea = !(expanded == given);
  for (const NodePtr& child : children) {
    const Size size = child->sizeThatFits(ProposedSize::of(expanded.size));
    child->place(Rect(alignedOrigin(expanded, size, Alignment::center()), size), remaining);
  }
}

// Leading is mapped to the left inset and trailing to the right one.
EdgeInsets insetsOn(Edges edges, double amount) {
  EdgeInsets insets;
  if (edges.contains(Edge::top)) insets.top = amount;
  if (edges.contains(Edge::leading)) insets.left = amount;
  if (edges.contains(Edge::bottom)) insets.bottom = amount;
  if (edges.contains(Edge::trailing)) insets.right = amount;
  return insets;
}

namespace {

// The strip `depth` deep along `edge` inside `frame`.
Rect stripAlong(const Rect& frame, Edge edge, double depth) {
  Rect strip = frame;
  if (edge == Edge::top || edge == Edge::bottom) {
    strip.size.height = depth;
    if (edge == Edge::bottom) strip.origin.y = frame.maxY() - depth;
  } else {
    strip.size.width = depth;
    if (edge == Edge::trailing) strip.origin.x = frame.maxX() - depth;
  }
  return strip;
}

}  // namespace

Size SafeAreaInsetNode::computeSize(const ProposedSize& proposal) {
  // With fewer than two children the default sizing applies; child 1 is the inset view and child 0
  // is the content.
  if (children.size() < 2) return Node::computeSize(proposal);
  const Axis a = axis();
  // The inset view is measured at its ideal length along the axis, and the content is offered what
  // remains after that length plus the spacing.
  const Size inset = children[1]->sizeThatFits(proposalOf(std::nullopt, across(proposal, a), a));
  const double taken = along(inset, a) + spacing_;
  const Size content = children[0]->sizeThatFits(
      proposalOf(shrink(along(proposal, a), taken), across(proposal, a), a));
  return sizeOf(along(content, a) + taken, std::max(across(content, a), across(inset, a)), a);
}

void SafeAreaInsetNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  if (children.size() < 2) return Node::placeChildren(frame, safeArea);
  const Axis a = axis();
  const Size inset = children[1]->sizeThatFits(proposalOf(std::nullopt, across(frame.size, a), a));
  const double taken = along(inset, a) + spacing_;
  // The content's frame loses the inset's length plus the spacing on the chosen edge, and that
  // same cut is added to its safe area.
  const EdgeInsets cut = insetsOn(edge_, taken);
  Rect content = frame.insetBy(cut);
  const EdgeInsets contentSafe{cut.top + safeArea.top, cut.left + safeArea.left,
                               cut.bottom + safeArea.bottom, cut.right + safeArea.right};
  content.size.width = std::max(0.0, content.size.width);
  content.size.height = std::max(0.0, content.size.height);
  children[0]->sizeThatFits(ProposedSize::of(content.size));
  children[0]->place(content, contentSafe);
  // The inset view is placed in a strip of its own length along the edge, with the unchanged safe
  // area.
  placeChild(*this, *children[1], stripAlong(frame, edge_, along(inset, a)), Alignment::center(),
             safeArea);
}

Size ProposalAdjustingNode::computeSize(const ProposedSize& proposal) {
  // The child is asked with this node's adjusted proposal.
  if (children.empty()) return {};
  return children.front()->sizeThatFits(childProposal(proposal));
}

void ProposalAdjustingNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  if (children.empty()) return;
  // When placed, the child is asked again with a proposal based on the frame, then centred in it.
  const Size size = children.front()->sizeThatFits(childProposal(ProposedSize::of(frame.size)));
  const Rect rect(alignedOrigin(frame, size, Alignment::center()), size);
  children.front()->place(rect, childSafeArea(frame, safeArea, rect));
}

ProposedSize AspectRatioNode::childProposal(const ProposedSize& proposal) const {
  if (children.empty()) return proposal;
  double ratio = ratio_.value_or(0);
  if (ratio <= 0) {
    // With no positive ratio given, the child's ideal size supplies one. A zero height, a
    // non-positive ratio or a non-finite ratio falls back to 1.
    const Size ideal = children.front()->sizeThatFits(ProposedSize::unspecified());
    ratio = ideal.height > 0 ? ideal.width / ideal.height : 1;
  }
  if (ratio <= 0 || !std::isfinite(ratio)) ratio = 1;
  const double width = proposal.width.value_or(infinity);
  const double height = proposal.height.value_or(infinity);
  if (!std::isfinite(width) && !std::isfinite(height)) return ProposedSize::unspecified();
  if (!std::isfinite(width)) return {height * ratio, height};
  if (!std::isfinite(height)) return {width, width / ratio};
  // For example, an offer of 300×200 with a ratio of 2: 1.5 < 2, so the width is the limit. Fit
  // then proposes 300×150, and fill proposes 400×200.
  const bool widthLimits = width / height < ratio;
  const bool useWidth = mode_ == ContentMode::fit ? widthLimits : !widthLimits;
  if (useWidth) return {width, width / ratio};
  return {height * ratio, height};
}

ProposedSize FixedSizeNode::childProposal(const ProposedSize& proposal) const {
  // Each fixed axis is left unspecified, so the child reports its ideal length there.
  return {horizontal_ ? std::nullopt : proposal.width, vertical_ ? std::nullopt : proposal.height};
}

double ScrollNode::maxOffset() const {
  // The offset can run from 0 up to the content's length less the viewport, and is 0 when the
  // content is shorter.
  return std::max(0.0, along(contentSize, axis) - along(frame.size, axis));
}

Size ScrollNode::computeSize(const ProposedSize& proposal) {
  // A scroll view fills a fully specified proposal. Otherwise it takes the content's ideal length
  // for the unspecified dimensions.
  if (along(proposal, axis) && across(proposal, axis)) return {*proposal.width, *proposal.height};
  Size content;
  if (!children.empty())
    content =
        children.front()->sizeThatFits(proposalOf(std::nullopt, across(proposal, axis), axis));
  return proposal.replacingUnspecified(content);
}

void ScrollNode::placeContent(Node& content) {
  const Rect& box = frame;
  // The content is measured at its ideal length along the axis. For example, a viewport of 600 and
  // content of 1000 give a maximum offset of 400, so a stored offset of 500 is clamped to 400.
  contentSize = content.sizeThatFits(proposalOf(std::nullopt, across(box.size, axis), axis));
  state->maxOffset = maxOffset();
  Point& value = state->offset;
  if (axis == Axis::vertical) {
    // The offset on the other axis is zeroed. The content is centred across the axis, placed
    // shifted back by the offset, and given an empty safe area.
    value.x = 0;
    value.y = std::clamp(value.y, 0.0, maxOffset());
    const double x = box.origin.x + (box.size.width - contentSize.width) / 2;
    content.place(Rect(x, box.origin.y - value.y, contentSize.width, contentSize.height),
                  EdgeInsets{});
  } else {
    value.y = 0;
    value.x = std::clamp(value.x, 0.0, maxOffset());
    const double y = box.origin.y + (box.size.height - contentSize.height) / 2;
    content.place(Rect(box.origin.x - value.x, y, contentSize.width, contentSize.height),
                  EdgeInsets{});
  }
}

namespace {

// A depth-first search in child order that returns the first node carrying the identifier.
Node* findExplicit(Node& node, const std::string& id) {
  if (node.explicitId == id) return &node;
  for (const NodePtr& child : node.children) {
    if (Node* found = findExplicit(*child, id)) return found;
  }
  return nullptr;
}

// Where a row that may not be built lies, from the lazy stacks inside.
std::optional<Rect> estimatedFrame(Node& node, const std::string& id) {
  if (const LazyStackNode* lazy = node.lazyStack()) return lazy->estimatedFrame(id);
  // A nested scroll view's rows are not searched, since they scroll inside that view rather than
  // this one.
  if (node.scrollView()) return std::nullopt;
  for (const NodePtr& child : node.children) {
    if (auto found = estimatedFrame(*child, id)) return found;
  }
  return std::nullopt;
}

}  // namespace

bool ScrollNode::seekTarget(Node& content) {
  // Callers invoke this only when a target is set. A built row gives its real frame; otherwise the
  // lazy stacks' estimate is used, which may improve as rows are measured.
  const std::string& id = *state->targetId;
  std::optional<Rect> target;
  if (Node* found = findExplicit(content, id)) {
    target = found->frame;
  } else {
    target = estimatedFrame(content, id);
  }
  if (!target) return false;
  const bool vertical = axis == Axis::vertical;
  // The position is measured from the top or leading edge of the content, the same scale as the
  // offset.
  const double position =
      vertical ? target->minY() - content.frame.minY() : target->minX() - content.frame.minX();
  const double length = vertical ? target->height() : target->width();
  const double viewport = vertical ? frame.height() : frame.width();
  const double current = state->along();
  double wanted = current;
  if (state->targetAnchor) {
    const double unit = vertical ? state->targetAnchor->y : state->targetAnchor->x;
    // With an anchor the target's anchor point is lined up with the same point of the viewport. An
    // anchor of 0.5 with a position of 1000, a length of 50 and a viewport of 600 gives 1000 + 25
    // − 300 = 725, centring the row.
    wanted = position + unit * length - unit * viewport;
  } else if (position < current) {
    wanted = position;
  } else if (position + length > current + viewport) {
    wanted = position + length - viewport;
  }
  return state->scrollTo(wanted);
}

void ScrollNode::placeChildren(const Rect&, const EdgeInsets&) {
  if (children.empty()) return;
  // The indicator of the last layout goes; the content is placed afresh, as
  // what is visible of it may have changed.
  if (children.size() > 1) children.resize(1);
  Node& content = *children.front();
  // Up to eight passes are made, so content that keeps changing still ends the layout.
  for (int pass = 0; pass < 8; ++pass) {
    content.setNeedsPlacement();
    contentChanged = false;
    pendingShift = 0;
    placeContent(content);
    // Lazy rows measured for the first time change the content's length;
    // a scrollTo() moves as rows near the target are measured.
    bool moved = false;
    if (state->targetId) {
      moved = seekTarget(content);
    } else if (pendingShift != 0) {
      (axis == Axis::vertical ? state->offset.y : state->offset.x) += pendingShift;
      moved = true;
    }
    if (!contentChanged && !moved) break;
  }
  // The target is dropped after the passes, whether or not it was reached.
  state->targetId.reset();
  placeIndicator();
}

// The identity is derived from the scroll view's own identity, so the bar keeps the same one
// across layouts.
std::uint64_t ScrollNode::indicatorIdentity() const { return combine(identity, 0x5c011); }

// A thin rounded bar along the trailing (or bottom) edge while scrolling.
void ScrollNode::placeIndicator() {
  const double max = maxOffset();
  // No bar is added when indicators are off, when there is nothing to scroll, or when the state
  // does not show it at the main queue's current time.
  if (!showsIndicators || max <= 0 || !state->showsIndicator(MainQueue::shared().now())) return;
  constexpr double kInset = 3;
  constexpr double thickness = ScrollIndicatorMetrics::thickness;
  const bool vertical = axis == Axis::vertical;
  const double viewport = vertical ? frame.height() : frame.width();
  const double track = viewport - 2 * kInset;
  // The bar's length is the track scaled by viewport/content, clamped between the minimum length
  // and the track. With a viewport of 600 (a track of 594) and content of 1200, it is 297 long. At
  // half the maximum offset it starts 3 + 148.5 from the edge.
  const double length = std::clamp(track * viewport / along(contentSize, axis),
                                   ScrollIndicatorMetrics::minimumLength, track);
  const double start = kInset + (track - length) * (state->along() / max);
  auto bar = std::make_shared<Node>("ScrollIndicator");
  bar->identity = indicatorIdentity();
  bar->graph = graph;
  // The bar never takes touches, so anything beneath it still receives them.
  bar->mutableInteraction().allowsHitTesting = false;
  ShapeContent& look = bar->setContent<ShapeContent>();
  look.fill = Fill{Fill::Kind::color, Color::white(0.5, 0.6), {}, {}, {}};
  look.cornerRadius = thickness / 2;
  bar->frame =
      vertical ? Rect(frame.maxX() - kInset - thickness, frame.minY() + start, thickness, length)
               : Rect(frame.minX() + start, frame.maxY() - kInset - thickness, length, thickness);
  look.path = Path::roundedRect(bar->frame, thickness / 2);
  adopt(*this, bar);
}

Size GeometryReaderNode::computeSize(const ProposedSize& proposal) {
  // A geometry reader fills the proposal, using 10 for each unspecified dimension.
  return proposal.replacingUnspecified({10, 10});
}

void GeometryReaderNode::placeChildren(const Rect& frame, const EdgeInsets& safeArea) {
  Builder* builder = graph ? graph->activeBuilder : nullptr;
  // Without an active builder the content is not rebuilt, and the earlier children stay as they
  // are.
  if (!builder) return;
  children.clear();
  const GeometryProxy proxy(this, frame.size, safeArea);
  NodePtr child;
  {
    Builder::Scope scope(*builder);
    point_.enter(*builder);
    // The content depends on the geometry: its components are evaluated again.
    builder->ancestorEvaluated = true;
    child = builder->buildSingle(content_(proxy), combine(identity, 1));
  }
  adopt(*this, child);
  const Size size = child->sizeThatFits(ProposedSize::of(frame.size));
  // The child is placed at the frame's origin at its own size, not centred.
  const Rect rect(frame.origin, size);
  child->place(rect, childSafeArea(frame, safeArea, rect));
}

Size FixedSizeLeafNode::computeSize(const ProposedSize& proposal) {
  // A stretching leaf takes the offered width, or its own width when none is offered, while its
  // height stays fixed.
  if (stretches_) return {proposal.width.value_or(size_.width), size_.height};
  return size_;
}

}  // namespace tz::ui::detail
