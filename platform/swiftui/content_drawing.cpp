/*
 * Draws the leaf contents of nodes: text, text input, images, shapes, toggles and progress. Each
 * content lazily gets a drawing cache holding the last fitted text or the last named image,
 * together with the inputs that produced it, so a draw with the same inputs reuses the result.
 * Text without a layout is scaled, cut to its line limit and to the whole lines its frame holds,
 * truncated at the tail, and centred vertically. Laid-out text draws the selection, then the text
 * or placeholder, then the caret. Fills resolve against the interface style, and gradients are
 * mapped from unit points into the frame.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/canvas.h"
#include "graphics/named_images.h"
#include "graphics/text_measurer.h"
#include "swiftui/detail/text_nodes.h"
#include "swiftui/node.h"
#include "uikit/activity_indicator_view.h"
#include "uikit/label_fitting.h"
#include "uikit/system_colors.h"

namespace tz::ui {

// Text and pictures worked out by a content's first draw.
struct NodeDrawingCache {
  // The inputs of the last fit (source, colour, width, height, scaled font) followed by its
  // results (the fitted string and its measured size).
  struct Text {
    std::string source;
    Color color;
    double width = 0;
    double height = 0;
    Font font;
    AttributedString fitted;
    Size size;
  };
  std::optional<Text> text;
  // The last request together with its result, which may be empty when resolving failed.
  std::optional<NamedImageRequest> imageRequest;
  std::optional<tz::Image> image;
};

namespace {

// An unbounded width or height, used to measure text on a single unwrapped line.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Laid-out heights are fractional; text this close to its room still fits.
constexpr double kTolerance = 0.5;
// The placeholder's faint grey of the scheme.
Color placeholderGrey() { return Color(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.3); }

NodeDrawingCache& cacheOf(const NodeContent& content) {
  // Created on first use, even from a const draw.
  if (!content.drawingCache) content.drawingCache = std::make_shared<NodeDrawingCache>();
  return *content.drawingCache;
}

Size measure(const AttributedString& text, double width) {
  return textMeasurer()->measure(text, width);
}

Paint paintOf(const Fill& fill, const Rect& frame, UserInterfaceStyle style) {
  // A plain colour, or a gradient with no stops, paints the resolved colour.
  if (fill.kind == Fill::Kind::color || fill.stops.empty()) return fill.color.resolved(style);
  Gradient gradient;
  // Gradient ends are unit points in the frame. For example, a start of (0, 0.5) on a 200×100
  // frame at (10, 20) lands at (10, 70).
  gradient.start = {frame.minX() + fill.start.x * frame.width(),
                    frame.minY() + fill.start.y * frame.height()};
  gradient.end = {frame.minX() + fill.end.x * frame.width(),
                  frame.minY() + fill.end.y * frame.height()};
  for (const GradientStop& stop : fill.stops) {
    gradient.stops.push_back({stop.color.resolved(style), stop.location});
  }
  return gradient;
}

// `text` at the scale it was placed at, cut to its line limit and to the
// whole lines the frame's height holds, and its laid-out size.
const NodeDrawingCache::Text& fittedText(const TextContent& content, const Rect& frame,
                                         const std::string& text, const Color& color) {
  NodeDrawingCache& cache = cacheOf(content);
  // A negative width measures as zero; the height is used as it is.
  const double width = std::max(0.0, frame.width());
  const double height = frame.height();
  const Font& base = content.font;
  // Only a scale below 1 changes the size. For example, a 17-point font at scale 0.8 becomes 13.6
  // points.
  const Font font =
      content.textScale < 1 ? base.withSize(base.pointSize * content.textScale) : base;
  if (cache.text && cache.text->source == text && cache.text->color == color &&
      cache.text->width == width && cache.text->height == height && cache.text->font == font) {
    return *cache.text;
  }
  TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = color;
  attributes.paragraphStyle = ParagraphStyle{detail::toTextAlignment(content.textAlignment), 0};
  AttributedString string(text, attributes);
  Size size = measure(string, width);
  // Only a line limit, or a frame lower than the text, can cut it.
  const bool limited = content.lineLimit && *content.lineLimit > 0;
  // A line limit of zero counts as no limit.
  if (limited || size.height > height + kTolerance) {
    // The line budget is the frame's whole lines, lowered to the line limit when there is one. If
    // the frame holds 3 lines and the limit is 2, the cut height is twice the height of a one-line
    // "X".
    double lines = detail::wholeLinesIn(height, font);
    if (limited) lines = std::min<double>(lines, *content.lineLimit);
    // An infinite line count leaves the height uncut.
    const double limit = std::isfinite(lines)
                             ? lines * measure(AttributedString("X", attributes), kInfinity).height
                             : kInfinity;
    // Truncation runs only while the text is still taller than the budget. Each candidate is
    // tested by wrapping it at the frame's width, and the result is measured again.
    if (size.height > limit + kTolerance) {
      string = truncated(string, NSLineBreakMode::byTruncatingTail, [&](const auto& candidate) {
        return measure(candidate, width).height <= limit + kTolerance;
      });
      size = measure(string, width);
    }
  }
  cache.text = NodeDrawingCache::Text{text, color, width, height, font, std::move(string), size};
  return *cache.text;
}

void drawFittedText(Canvas& canvas, const TextContent& content, const Rect& frame,
                    const std::string& text, const Color& color, UserInterfaceStyle style) {
  if (text.empty()) return;
  const NodeDrawingCache::Text& fitted = fittedText(content, frame, text, color);
  // Centred vertically, or pinned to the top when taller than the frame. For example, 20-point
  // text in a 50-point frame starts 15 points down.
  const double y = frame.minY() + std::max(0.0, (frame.height() - fitted.size.height) / 2);
  canvas.save();
  // The clip reaches one point past the frame on each side.
  canvas.clipToRect(frame.insetBy(-1, -1));
  canvas.drawText(fitted.fitted, Rect(frame.minX(), y, fitted.width, kInfinity), style);
  canvas.restore();
}

// The named picture at the size and tint it is drawn with, resolved once.
std::optional<tz::Image> namedImage(const ImageContent& content, const Rect& frame, double scale,
                                    const Color& tint) {
  NodeDrawingCache& cache = cacheOf(content);
  // A symbol takes the weight of its font.
  const NamedImageRequest request{content.imageName,
                                  content.isSymbol,
                                  frame.size,
                                  scale,
                                  tint,
                                  content.isSymbol ? content.font.weight : FontWeight::regular};
  const std::optional<NamedImageRequest>& held = cache.imageRequest;
  // Any change to name, symbol flag, frame size, canvas scale, tint or weight resolves the image
  // again.
  const bool same = held && held->name == request.name && held->isSymbol == request.isSymbol &&
                    held->size == request.size && held->scale == request.scale &&
                    held->tint == request.tint && held->weight == request.weight;
  if (!same) {
    cache.imageRequest = request;
    cache.image = resolveNamedImage(request);
  }
  // A failed resolve is cached as well, so it is not retried until the request changes.
  return cache.image;
}

// Where a picture of `natural` size goes in `frame`.
Rect imageTarget(const ImageContent& content, const Rect& frame, const Size& natural) {
  if (content.isSymbol && natural.width > 0 && natural.height > 0) {
    // Symbols keep their proportions, centred in their room.
    const double s = std::min(frame.width() / natural.width, frame.height() / natural.height);
    return {frame.midX() - natural.width * s / 2, frame.midY() - natural.height * s / 2,
            natural.width * s, natural.height * s};
  }
  // A non-resizable picture keeps its natural size, centred, and may reach past the frame. A
  // resizable one is stretched to the frame.
  if (!content.resizable) {
    return {frame.midX() - natural.width / 2, frame.midY() - natural.height / 2, natural.width,
            natural.height};
  }
  return frame;
}

void drawSpinner(Canvas& canvas, const Rect& frame, const Color& tint) {
  const double radius = std::min(frame.width(), frame.height()) / 2;
  // A zero or negative size draws nothing.
  if (radius <= 0) return;
  canvas.translate(frame.midX(), frame.midY());
  drawSpinnerSpokes(canvas, radius, tint);
}

}  // namespace

namespace detail {

std::string shownText(const TextContent& text, const Rect& frame) {
  // Laid-out text shows its whole string. Otherwise the shown string is the fitted one, which may
  // be truncated, taken from the same cache the draw uses.
  if (text.textLayout) return text.textLayout->text().string();
  if (text.text.empty()) return {};
  return fittedText(text, frame, text.text, text.foregroundColor).fitted.string();
}

}  // namespace detail

void TextContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const {
  if (textLayout) {
    // Null means no placeholder, so the layout is always drawn.
    drawLaidOut(canvas, node, style, nullptr);
    return;
  }
  drawFittedText(canvas, *this, node.frame, text, foregroundColor, style);
}

// The selection highlight, the text (or the placeholder), the caret.
void TextContent::drawLaidOut(Canvas& canvas, const Node& node, UserInterfaceStyle style,
                              const std::string* placeholder) const {
  const TextLayout& layout = *textLayout;
  const Point origin = textOrigin;
  // Layout rectangles are relative to textOrigin and are shifted onto the canvas.
  auto shifted = [origin](const Rect& rect) {
    return Rect{rect.minX() + origin.x, rect.minY() + origin.y, rect.width(), rect.height()};
  };
  canvas.save();
  canvas.clipToRect(node.frame.insetBy(-1, -1));
  // Drawn in the order highlight, text, caret, so the text lies over the selection and the caret
  // over both.
  if (selectedRange) {
    const Paint highlight(systemBlueColor().withAlphaComponent(0.25).resolved(style));
    for (const Rect& rect : layout.selectionRects(selectedRange->first, selectedRange->second)) {
      canvas.fillRect(shifted(rect), highlight);
    }
  }
  // The placeholder is used only when one is passed and the text is empty. An empty placeholder
  // draws nothing at all.
  if (placeholder && text.empty()) {
    if (!placeholder->empty()) {
      // The placeholder keeps the layout's options, with only the default colour changed to grey.
      TextLayoutOptions options = layout.options();
      options.defaults.foregroundColor = placeholderGrey();
      canvas.drawTextLayout(*TextLayout::make(AttributedString(*placeholder), options), origin,
                            style);
    }
  } else {
    canvas.drawTextLayout(layout, origin, style);
  }
  if (const std::optional<std::size_t> caret = shownCaret()) {
    canvas.fillRect(shifted(layout.caretRect(*caret)), Paint(systemBlueColor().resolved(style)));
  }
  canvas.restore();
}

void TextInputContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const {
  if (textLayout) {
    drawLaidOut(canvas, node, style, &placeholder);
    return;
  }
  const Rect& frame = node.frame;
  if (!text.empty()) {
    drawFittedText(canvas, *this, frame, text, foregroundColor, style);
  } else {
    // Empty text draws the placeholder in grey, through the same fitting and cache.
    drawFittedText(canvas, *this, frame, placeholder, placeholderGrey(), style);
  }
  // The caret shows only while focused, and, when there is blink state, only in its shown phase.
  // With no blink state it stays on.
  if (!isFocused || (caretBlink && !caretBlink->shown)) return;
  // The caret after the text.
  TextAttributes attributes;
  attributes.font = font;
  // The caret goes after the text's one-line width in the unscaled font, clamped to the frame. For
  // example, text 120 wide in a 100-wide frame puts the caret at minX + 100.
  const double textWidth =
      text.empty() ? 0 : measure(AttributedString(text, attributes), kInfinity).width;
  const double height = font.lineHeight();
  const double x = frame.minX() + std::min(frame.width(), textWidth);
  // The caret is 2 points wide and one line tall, centred on the frame's middle.
  canvas.fillRect(Rect(x, frame.midY() - height / 2, 2, height), systemBlueColor().resolved(style));
}

void ImageContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const {
  const Rect frame = node.frame;
  // An empty or non-finite frame draws nothing.
  if (frame.isEmpty() || !frame.isFinite()) return;
  const Color tint = foregroundColor.resolved(style);
  std::optional<tz::Image> shown = image;
  // A bitmap already on the content wins. Otherwise the named picture is resolved at the canvas
  // scale and the tint.
  if (!shown || !shown->hasBitmap()) shown = namedImage(*this, frame, canvas.lengthScale(), tint);
  if (!shown || !shown->hasBitmap()) return;
  ImageDrawOptions options;
  // Only symbols take the tint; other pictures keep their own colours.
  if (isSymbol) options.tint = tint;
  canvas.drawImage(*shown, imageTarget(*this, frame, shown->size()), options);
}

void ShapeContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const {
  const Rect& frame = node.frame;
  // With no path, the outline is the frame rounded by cornerRadius.
  const Path outlinePath = path.isEmpty() ? Path::roundedRect(frame, cornerRadius) : path;
  if (fill) canvas.fillPath(outlinePath, paintOf(*fill, frame, style));
  // The fill goes first, then the stroke; a stroke of zero width is skipped.
  if (stroke && stroke->lineWidth > 0) {
    StrokeStyle line;
    line.lineWidth = stroke->lineWidth;
    canvas.strokePath(outlinePath, paintOf(stroke->fill, frame, style), line);
  }
}

void ToggleContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const {
  const Rect frame = node.frame;
  // The track is a capsule, with a radius of half the shorter side.
  const double radius = std::min(frame.width(), frame.height()) / 2;
  if (fill) canvas.fillPath(Path::roundedRect(frame, radius), paintOf(*fill, frame, style));
  const double inset = 2;
  // The knob sits 2 points inside the track. A 31-point-high toggle gets a 27-point knob, at the
  // right end when on and at the left when off.
  const double knob = std::max(0.0, frame.height() - 2 * inset);
  const double x = isOn ? frame.maxX() - inset - knob : frame.minX() + inset;
  const Rect circle(x, frame.minY() + inset, knob, knob);
  // A faint shadow one point lower is drawn before the white knob.
  canvas.fillPath(Path::ellipse(circle.offsetBy(0, 1)), Color(0, 0, 0, 30 / 255.0));
  canvas.fillPath(Path::ellipse(circle), Color::white());
}

void ProgressContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle style) const {
  const Rect frame = node.frame;
  const Color shownTint = tint.resolved(style);
  // No progress value draws a spinner instead of a bar.
  if (!progress) {
    drawSpinner(canvas, frame, shownTint);
    return;
  }
  // The track is at most 4 points high and centred. The fill width is the progress clamped to
  // 0...1, so 0.25 of a 200-wide track fills 50.
  const double height = std::min(frame.height(), 4.0);
  const Rect track{frame.minX(), frame.midY() - height / 2, frame.width(), height};
  canvas.fillPath(Path::roundedRect(track, height / 2),
                  Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.2).resolved(style));
  Rect done = track;
  done.size.width = track.width() * std::clamp(*progress, 0.0, 1.0);
  // A progress of zero leaves only the track.
  if (done.size.width > 0) canvas.fillPath(Path::roundedRect(done, height / 2), shownTint);
}

}  // namespace tz::ui
