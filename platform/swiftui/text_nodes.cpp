#include "swiftui/detail/text_nodes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "graphics/text_measurer.h"
#include "swiftui/detail/graph_core.h"

namespace tz::ui::detail {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// A text view is asked for its size at a few widths, and laid out at one.
constexpr std::size_t kHeldWidths = 4;

double lineHeightOf(const Font& font) { return textMeasurer()->metrics(font).lineHeight(); }

// Moves `scroll` as little as needed to show [start, end) in a window of `length`.
double revealed(double scroll, double start, double end, double length) {
  if (end > scroll + length) scroll = end - length;
  if (start < scroll) scroll = start;
  return scroll;
}

// The layout of a text view's text: a long one is laid out on a worker,
// its beginning shown meanwhile; the graph updates when the whole is ready.
std::shared_ptr<const TextLayout> richTextLayout(const Node& node, const AttributedString& text,
                                                 const TextLayoutOptions& options) {
  if (!node.graph || text.length() < TextLayout::kBackgroundMinimum)
    return TextLayout::make(text, options);
  return TextLayout::makeSoon(text, options, guardWeakOnMain(*node.graph, [](GraphCore& graph) {
                                graph.setNeedsUpdate();
                              }));
}

}  // namespace

TextAlignment toTextAlignment(TextAlignmentMode mode) {
  switch (mode) {
    case TextAlignmentMode::center:
      return TextAlignment::center;
    case TextAlignmentMode::trailing:
      return TextAlignment::right;
    case TextAlignmentMode::leading:
      break;
  }
  // Leading lines start where the text reads from: right-to-left text at the right.
  return TextAlignment::natural;
}

std::uint64_t nextKeyOrder() {
  static std::atomic<std::uint64_t> order{0};
  return ++order;
}

TextLayoutOptions textLayoutOptions(const TextContent& text, double width) {
  TextLayoutOptions options;
  options.width = width;
  options.lineLimit = text.lineLimit.value_or(0);
  options.alignment = toTextAlignment(text.textAlignment);
  options.defaults.font = text.font;
  options.defaults.foregroundColor = text.foregroundColor;
  return options;
}

double wholeLinesIn(double height, const Font& font) {
  if (!std::isfinite(height)) return kInfinity;
  TextAttributes attributes;
  attributes.font = font;
  const double measured = textMeasurer()->measure(AttributedString("X", attributes)).height;
  const double line = std::min(lineHeightOf(font), measured);
  if (line <= 0) return 1;
  // Laid-out heights are rounded up to whole points.
  return std::max(1.0, std::floor((height + 0.5) / line));
}

bool awaitsItsLayout(const Node& node) {
  const auto* text = dynamic_cast<const RichTextNode*>(&node);
  return text && text->awaitsItsLayout();
}

std::shared_ptr<const TextLayout> RichTextNode::layoutAt(double width) {
  const TextContent& content = this->text();
  // Not copied: sized and placed several times an update, a text may be megabytes.
  std::optional<AttributedString> plain;
  if (!content.attributedText) plain.emplace(content.text);
  const AttributedString& text = content.attributedText ? *content.attributedText : *plain;
  std::shared_ptr<const TextLayout> layout =
      richTextLayout(*this, text, textLayoutOptions(content, width));
  if (!longText) return layout;
  awaitsLayout_ = awaitsLayout_ || layout->isPartial();
  auto& held = longText->held;
  const auto same = std::find_if(held.begin(), held.end(), [&](const auto& kept) {
    return kept->options().width == layout->options().width;
  });
  if (same != held.end()) held.erase(same);
  held.insert(held.begin(), layout);
  if (held.size() > kHeldWidths) held.pop_back();
  if (!layout->isPartial()) {
    longText->lastWhole = layout;
    return layout;
  }
  // While the same characters are laid out again (other attributes, another
  // width), the last whole layout stands in, at the height it had; the
  // worker's layout replaces it as soon as it is made.
  const std::shared_ptr<const TextLayout>& whole = longText->lastWhole;
  if (whole && whole->text().length() == text.length() && whole->text().string() == text.string())
    return whole;
  longText->lastWhole.reset();
  return layout;
}

Size RichTextNode::computeSize(const ProposedSize& proposal) {
  const double maxWidth = std::max(0.0, proposal.width.value_or(kInfinity));
  const Size size = layoutAt(maxWidth)->size();
  return {std::ceil(std::min(size.width, maxWidth)), std::ceil(size.height)};
}

void RichTextNode::placeChildren(const Rect& frame, const EdgeInsets&) {
  TextContent& content = text();
  content.textLayout = layoutAt(frame.width());
  const double room = frame.height() - content.textLayout->size().height;
  content.textOrigin = {frame.minX(), frame.minY() + std::max(0.0, room / 2)};
  if (session) {
    session->layout = content.textLayout;
    session->origin = content.textOrigin;
  }
}

void RichTextNode::moveBy(double dx, double dy) {
  Node::moveBy(dx, dy);
  if (session) session->origin = text().textOrigin;
}

namespace {

// Room the caret's drawing may take past its rectangle.
constexpr double kCaretSlack = 1;

// Where the caret draws (root coordinates), cut to the field; none when a
// scale, turn or blur around it moves or spreads its drawing.
std::optional<Rect> caretArea(const Node& node, const TextContent& content) {
  if (!content.caretOffset || !content.textLayout) return std::nullopt;
  for (const Node* n = &node; n; n = n->parent) {
    const NodeEffects& effects = n->effects;
    if (!(effects.scale == Size{1, 1}) || effects.rotation != 0 || effects.blurRadius > 0)
      return std::nullopt;
  }
  const Rect caret = content.textLayout->caretRect(*content.caretOffset);
  const Rect shown(caret.minX() + content.textOrigin.x, caret.minY() + content.textOrigin.y,
                   caret.width(), caret.height());
  return shown.insetBy(-kCaretSlack, -kCaretSlack).intersection(node.frame.insetBy(-1, -1));
}

}  // namespace

Size TextInputNode::computeSize(const ProposedSize& proposal) {
  const TextInputContent& content = input();
  const std::string& text = content.text;
  const Font& font = content.font;
  const double lineHeight = std::ceil(lineHeightOf(font));
  if (!multiline_) {
    TextAttributes attributes;
    attributes.font = font;
    const Size measured = textMeasurer()->measure(
        AttributedString(text.empty() ? content.placeholder : text, attributes), kInfinity);
    return {proposal.width.value_or(std::ceil(measured.width)), lineHeight};
  }
  TextLayoutOptions options = textLayoutOptions(content, kInfinity);
  options.lineLimit = 0;
  const std::optional<int>& lineLimit = content.lineLimit;
  std::shared_ptr<const TextLayout> layout;
  double width = 0;
  if (proposal.width) {
    width = *proposal.width;
    options.width = std::max(0.0, width);
    // Past its line limit the field scrolls: wrapped lines beyond it need not
    // be laid out to size it (stacks ask at widths as narrow as a letter).
    if (lineLimit && *lineLimit > 0 && std::isfinite(width)) options.lineLimit = *lineLimit + 1;
    layout = TextLayout::make(AttributedString(text), options);
  } else {
    // As wide as its widest line, it has the lines it has unwrapped.
    layout = TextLayout::make(AttributedString(text), options);
    width = std::ceil(layout->size().width);
  }
  const double shown = std::max(lineHeight, std::ceil(layout->size().height));
  if (!lineLimit || *lineLimit <= 0) return {width, proposal.height.value_or(shown)};
  // Grows with its lines up to the limit; beyond it the text scrolls inside.
  const double limit = std::ceil(layout->firstLineHeight() * *lineLimit);
  double height = std::min(shown, limit);
  if (proposal.height) height = std::min(height, *proposal.height);
  return {width, height};
}

void TextInputNode::placeChildren(const Rect& frame, const EdgeInsets&) {
  TextInputContent& content = input();
  TextLayoutOptions options = textLayoutOptions(content, multiline_ ? frame.width() : kInfinity);
  options.lineLimit = 0;
  content.textLayout = TextLayout::make(AttributedString(content.text), options);
  const TextLayout& layout = *content.textLayout;
  const double lineHeight = layout.lines().front().frame.height();
  Point scroll = session ? session->scroll : Point{};
  if (content.isFocused && session) {
    const Rect caret = layout.caretRect(session->editing.selection().caret);
    if (multiline_) {
      scroll.y = revealed(scroll.y, caret.minY(), caret.maxY(), frame.height());
    } else {
      scroll.x = revealed(scroll.x, caret.minX(), caret.maxX(), frame.width());
    }
  }
  const double contentHeight = std::max(layout.size().height, lineHeight);
  scroll.y =
      multiline_ ? std::clamp(scroll.y, 0.0, std::max(0.0, contentHeight - frame.height())) : 0;
  scroll.x = multiline_ ? 0
                        : std::clamp(scroll.x, 0.0,
                                     std::max(0.0, layout.size().width + TextLayout::kCaretWidth -
                                                       frame.width()));
  const double top = multiline_ ? frame.minY() : frame.minY() + (frame.height() - lineHeight) / 2;
  content.textOrigin = {frame.minX() - scroll.x, top - scroll.y};
  if (session) {
    session->scroll = scroll;
    session->layout = content.textLayout;
    session->origin = content.textOrigin;
    session->caretArea = caretArea(*this, content);
  }
}

void TextInputNode::moveBy(double dx, double dy) {
  Node::moveBy(dx, dy);
  if (!session) return;
  session->origin = input().textOrigin;
  if (session->caretArea) session->caretArea = session->caretArea->offsetBy(dx, dy);
}

}  // namespace tz::ui::detail
