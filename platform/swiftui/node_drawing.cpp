#include <algorithm>
#include <cmath>
#include <limits>

#include "dispatch/main_queue.h"
#include "graphics/named_images.h"
#include "graphics/text_measurer.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/detail/text_nodes.h"
#include "swiftui/drawing.h"
#include "uikit/label_fitting.h"

namespace tz::ui {

// Text and pictures worked out by a node's first draw.
struct NodeDrawingCache {
  struct Text {
    std::string source;
    Color color;
    double width = 0;
    Font font;
    AttributedString fitted;
    Size size;
  };
  std::optional<Text> text;
  std::optional<Text> caret;  // the width of a text input's text
  std::optional<NamedImageRequest> imageRequest;
  std::optional<tz::Image> image;
};

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

CanvasBlendMode toCanvas(BlendMode mode) {
  switch (mode) {
    case BlendMode::destinationOut:
      return CanvasBlendMode::destinationOut;
    case BlendMode::normal:
      break;
  }
  return CanvasBlendMode::normal;
}

NodeDrawingCache& cacheOf(const Node& node) {
  if (!node.drawingCache) node.drawingCache = std::make_shared<NodeDrawingCache>();
  return *node.drawingCache;
}

Size measure(const AttributedString& text, double width) {
  return textMeasurer()->measure(text, width);
}

Paint paintOf(const Fill& fill, const Rect& frame, UserInterfaceStyle style) {
  if (fill.kind == Fill::Kind::color || fill.stops.empty()) return fill.color.resolved(style);
  Gradient gradient;
  gradient.start = {frame.minX() + fill.start.x * frame.width(),
                    frame.minY() + fill.start.y * frame.height()};
  gradient.end = {frame.minX() + fill.end.x * frame.width(),
                  frame.minY() + fill.end.y * frame.height()};
  for (const GradientStop& stop : fill.stops) {
    gradient.stops.push_back({stop.color.resolved(style), stop.location});
  }
  return gradient;
}

// The node's text at the scale it was placed at, cut to its line limit, and
// its laid-out size.
const NodeDrawingCache::Text& fittedText(const Node& node, const std::string& text,
                                         const Color& color) {
  NodeDrawingCache& cache = cacheOf(node);
  const double width = std::max(0.0, node.frame.width());
  const Font font =
      node.textScale < 1 ? node.font.withSize(node.font.pointSize * node.textScale) : node.font;
  if (cache.text && cache.text->source == text && cache.text->color == color &&
      cache.text->width == width && cache.text->font == font) {
    return *cache.text;
  }
  TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = color;
  attributes.paragraphStyle = ParagraphStyle{detail::toTextAlignment(node.textAlignment), 0};
  AttributedString string(text, attributes);
  if (node.lineLimit && *node.lineLimit > 0) {
    const double limit =
        node.lineLimit.value() * measure(AttributedString("X", attributes), kInfinity).height;
    string = truncated(string, NSLineBreakMode::byTruncatingTail, [&](const auto& candidate) {
      return measure(candidate, width).height <= limit + 0.5;
    });
  }
  const Size size = measure(string, width);
  cache.text = NodeDrawingCache::Text{text, color, width, font, std::move(string), size};
  return *cache.text;
}

void drawText(Canvas& canvas, const Node& node, const std::string& text, const Color& color,
              UserInterfaceStyle style) {
  if (text.empty()) return;
  const NodeDrawingCache::Text& fitted = fittedText(node, text, color);
  const double y =
      node.frame.minY() + std::max(0.0, (node.frame.height() - fitted.size.height) / 2);
  canvas.save();
  canvas.clipToRect(node.frame.insetBy(-1, -1));
  canvas.drawText(fitted.fitted, Rect(node.frame.minX(), y, fitted.width, kInfinity), style);
  canvas.restore();
}

void drawImage(Canvas& canvas, const Node& node, UserInterfaceStyle style) {
  const Rect frame = node.frame;
  if (frame.isEmpty() || !frame.isFinite()) return;
  const Color tint = node.foregroundColor.resolved(style);
  std::optional<tz::Image> image = node.image;
  if (!image || !image->hasBitmap()) {
    NodeDrawingCache& cache = cacheOf(node);
    // A symbol takes the weight of its font.
    const NamedImageRequest request{
        node.imageName, node.isSymbol,
        frame.size,     canvas.lengthScale(),
        tint,           node.isSymbol ? node.font.weight : FontWeight::regular};
    const bool same =
        cache.imageRequest && cache.imageRequest->name == request.name &&
        cache.imageRequest->isSymbol == request.isSymbol &&
        cache.imageRequest->size == request.size && cache.imageRequest->scale == request.scale &&
        cache.imageRequest->tint == request.tint && cache.imageRequest->weight == request.weight;
    if (!same) {
      cache.imageRequest = request;
      cache.image = resolveNamedImage(request);
    }
    image = cache.image;
  }
  if (!image || !image->hasBitmap()) return;
  Rect target = frame;
  const Size natural = image->size();
  if (node.isSymbol && natural.width > 0 && natural.height > 0) {
    // Symbols keep their proportions, centred in their room.
    const double s = std::min(frame.width() / natural.width, frame.height() / natural.height);
    target = {frame.midX() - natural.width * s / 2, frame.midY() - natural.height * s / 2,
              natural.width * s, natural.height * s};
  } else if (!node.resizable) {
    target = {frame.midX() - natural.width / 2, frame.midY() - natural.height / 2, natural.width,
              natural.height};
  }
  ImageDrawOptions options;
  if (node.isSymbol) options.tint = tint;
  canvas.drawImage(*image, target, options);
}

void drawShape(Canvas& canvas, const Node& node, UserInterfaceStyle style) {
  const Path path =
      node.path.isEmpty() ? Path::roundedRect(node.frame, node.cornerRadius) : node.path;
  if (node.fill) canvas.fillPath(path, paintOf(*node.fill, node.frame, style));
  if (node.stroke && node.stroke->lineWidth > 0) {
    StrokeStyle stroke;
    stroke.lineWidth = node.stroke->lineWidth;
    canvas.strokePath(path, paintOf(node.stroke->fill, node.frame, style), stroke);
  }
}

void drawTextInput(Canvas& canvas, const Node& node, UserInterfaceStyle style) {
  if (!node.text.empty()) {
    drawText(canvas, node, node.text, node.foregroundColor, style);
  } else {
    // The placeholder in a faint grey of the scheme.
    drawText(canvas, node, node.placeholder, Color(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.3), style);
  }
  if (!node.isFocused) return;
  // The caret after the text.
  TextAttributes attributes;
  attributes.font = node.font;
  const double textWidth =
      node.text.empty() ? 0 : measure(AttributedString(node.text, attributes), kInfinity).width;
  const double height = node.font.lineHeight();
  const double x = node.frame.minX() + std::min(node.frame.width(), textWidth);
  canvas.fillRect(Rect(x, node.frame.midY() - height / 2, 2, height),
                  Color::fromRGB(0x007AFF).resolved(style));
}

void drawToggle(Canvas& canvas, const Node& node, UserInterfaceStyle style) {
  const Rect frame = node.frame;
  const double radius = std::min(frame.width(), frame.height()) / 2;
  if (node.fill) {
    canvas.fillPath(Path::roundedRect(frame, radius), paintOf(*node.fill, frame, style));
  }
  const double inset = 2;
  const double knob = std::max(0.0, frame.height() - 2 * inset);
  const double x = node.isOn ? frame.maxX() - inset - knob : frame.minX() + inset;
  const Rect circle(x, frame.minY() + inset, knob, knob);
  canvas.fillPath(Path::ellipse(circle.offsetBy(0, 1)), Color(0, 0, 0, 30 / 255.0));
  canvas.fillPath(Path::ellipse(circle), Color::white());
}

void drawProgress(Canvas& canvas, const Node& node, UserInterfaceStyle style) {
  const Rect frame = node.frame;
  const Color tint = node.foregroundColor.resolved(style);
  if (node.progress) {
    const double height = std::min(frame.height(), 4.0);
    const Rect track{frame.minX(), frame.midY() - height / 2, frame.width(), height};
    canvas.fillPath(Path::roundedRect(track, height / 2),
                    Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.2).resolved(style));
    Rect done = track;
    done.size.width = track.width() * std::clamp(*node.progress, 0.0, 1.0);
    if (done.size.width > 0) canvas.fillPath(Path::roundedRect(done, height / 2), tint);
    return;
  }
  // The spinning wheel, drawn at rest.
  const double radius = std::min(frame.width(), frame.height()) / 2;
  if (radius <= 0) return;
  canvas.translate(frame.midX(), frame.midY());
  StrokeStyle stroke;
  stroke.lineWidth = radius * 0.22;
  stroke.cap = LineCap::round;
  Path spoke;
  spoke.moveTo({0, -radius * 0.5});
  spoke.addLineTo({0, -radius * 0.9});
  constexpr int kSpokes = 8;
  constexpr double kTurn = 6.283185307179586;
  for (int i = 0; i < kSpokes; ++i) {
    canvas.strokePath(spoke, tint.withAlphaComponent(tint.alpha() * (1.0 - 0.1 * i)), stroke);
    canvas.concat(AffineTransform::rotation(-kTurn / kSpokes));
  }
}

// How far past its frame a node's own drawing may reach.
double reachOf(const Node& node) {
  double reach = 1;
  if (node.stroke) reach += std::max(0.0, node.stroke->lineWidth);
  return reach;
}

AffineTransform nodeTransform(const Node& node) {
  AffineTransform transform;
  if (node.effects.rotation != 0) {
    const double ax = node.frame.minX() + node.effects.rotationAnchor.x * node.frame.width();
    const double ay = node.frame.minY() + node.effects.rotationAnchor.y * node.frame.height();
    transform = AffineTransform::translation(-ax, -ay)
                    .concatenating(AffineTransform::rotation(node.effects.rotation))
                    .concatenating(AffineTransform::translation(ax, ay));
  }
  if (node.effects.scale.width != 1 || node.effects.scale.height != 1) {
    const double ax = node.frame.minX() + node.effects.scaleAnchor.x * node.frame.width();
    const double ay = node.frame.minY() + node.effects.scaleAnchor.y * node.frame.height();
    transform = transform.concatenating(
        AffineTransform::translation(-ax, -ay)
            .concatenating(AffineTransform::scale(node.effects.scale.width, node.effects.scale.height))
            .concatenating(AffineTransform::translation(ax, ay)));
  }
  return transform;
}

// Where a node's own drawing lies; none when it cannot be told beforehand
// (closures, pictures drawn at their own size, animated values).
std::optional<Rect> ownDrawing(const Node& node) {
  if (node.motion.track) return std::nullopt;
  if (node.hostedObject || node.draw == DrawKind::none || node.draw == DrawKind::hosted)
    return Rect::null();
  if (dynamic_cast<const DrawingNode*>(&node)) return std::nullopt;
  if (node.draw == DrawKind::image && !node.resizable && !node.isSymbol) {
    if (!node.image || !node.image->hasBitmap()) return std::nullopt;
    const Size natural = node.image->size();
    return node.frame
        .unionWith({node.frame.midX() - natural.width / 2, node.frame.midY() - natural.height / 2,
                    natural.width, natural.height})
        .insetBy(-1, -1);
  }
  if (node.draw == DrawKind::shape && !node.path.isEmpty()) {
    const double spread = 1 + (node.stroke ? std::max(0.0, node.stroke->lineWidth) : 0);
    return node.path.boundingBox().insetBy(-spread, -spread);
  }
  return node.frame.insetBy(-reachOf(node) - 2, -reachOf(node) - 2);
}

// Where a node and its subtree draw, in the coordinates the node is drawn in
// (its own scale and rotation applied already); none when it cannot be told.
std::optional<Rect> subtreeDrawing(const Node& node) {
  std::optional<Rect> all = ownDrawing(node);
  if (!all) return std::nullopt;
  for (const auto& child : node.children) {
    if (!child || child->effects.hidden || !(child->effects.opacity > 0)) continue;
    std::optional<Rect> inner = subtreeDrawing(*child);
    if (!inner) return std::nullopt;
    if (inner->isNull()) continue;
    Rect area = nodeTransform(*child).apply(*inner);
    if (child->effects.blurRadius > 0) area = area.insetBy(-3 * child->effects.blurRadius, -3 * child->effects.blurRadius);
    all = all->unionWith(area);
  }
  if (!all->isNull() && node.effects.clipsToBounds) *all = all->intersection(node.frame.insetBy(-1, -1));
  if (!all->isNull() && node.effects.clipPath) {
    *all = all->intersection(node.effects.clipPath->boundingBox().insetBy(-1, -1));
  }
  return all;
}

// Maps `from` onto `to` (both with a size).
AffineTransform mapping(const Rect& from, const Rect& to) {
  return AffineTransform::translation(-from.minX(), -from.minY())
      .concatenating(AffineTransform::scale(to.width() / from.width(), to.height() / from.height()))
      .concatenating(AffineTransform::translation(to.minX(), to.minY()));
}

class NodeTreeDrawer {
 public:
  NodeTreeDrawer(Canvas& canvas, UserInterfaceStyle style)
      : canvas_(canvas), style_(style), now_(MainQueue::shared().now()) {}

  // Nodes in an animation are drawn with the values they show now.
  void drawNode(const Node& node) {
    if (node.effects.hidden) return;
    const bool tracked = node.motion.track.has_value();
    const double opacity =
        std::clamp(tracked ? node.presentationOpacity(now_) : node.effects.opacity, 0.0, 1.0);
    if (!(opacity > 0)) return;
    const Rect frame = tracked ? node.presentationFrame(now_) : node.frame;
    const Size scale = tracked ? node.presentationScale(now_) : node.effects.scale;
    const double rotation = tracked ? node.presentationRotation(now_) : node.effects.rotation;
    canvas_.save();
    if (scale.width != 1 || scale.height != 1) {
      const double ax = frame.minX() + node.effects.scaleAnchor.x * frame.width();
      const double ay = frame.minY() + node.effects.scaleAnchor.y * frame.height();
      canvas_.concat(AffineTransform::translation(-ax, -ay)
                         .concatenating(AffineTransform::scale(scale.width, scale.height))
                         .concatenating(AffineTransform::translation(ax, ay)));
    }
    if (rotation != 0) {
      const double ax = frame.minX() + node.effects.rotationAnchor.x * frame.width();
      const double ay = frame.minY() + node.effects.rotationAnchor.y * frame.height();
      canvas_.concat(AffineTransform::translation(-ax, -ay)
                         .concatenating(AffineTransform::rotation(rotation))
                         .concatenating(AffineTransform::translation(ax, ay)));
    }
    const bool blurs = node.effects.blurRadius > 0;
    const bool blends = node.effects.blendMode != BlendMode::normal;
    const bool group = blurs || blends || node.effects.mask || (opacity < 1 && !node.children.empty());
    if (!group) {
      canvas_.setAlpha(opacity);
      drawNodeAndChildren(node, frame);
      canvas_.restore();
      return;
    }
    // A layer no larger than what it holds; none for a subtree that draws nothing.
    const std::optional<Rect> drawn = subtreeDrawing(node);
    if (drawn && drawn->isNull()) {
      canvas_.restore();
      return;
    }
    LayerOptions options;
    options.opacity = opacity;
    options.blendMode = toCanvas(node.effects.blendMode);
    options.bounds = drawn;
    // A mask cuts the blurred picture: the blur gets a layer of its own.
    const bool blurApart = blurs && node.effects.mask;
    if (blurs && !blurApart) options.blurRadius = node.effects.blurRadius;
    canvas_.beginLayer(options);
    if (blurApart) {
      LayerOptions blur;
      blur.blurRadius = node.effects.blurRadius;
      blur.bounds = drawn;
      canvas_.beginLayer(blur);
    }
    canvas_.save();
    drawNodeAndChildren(node, frame);
    canvas_.restore();
    if (blurApart) canvas_.endLayer();
    if (node.effects.mask) {
      // Keeps the content where the mask paints.
      LayerOptions mask;
      mask.blendMode = CanvasBlendMode::destinationIn;
      canvas_.beginLayer(mask);
      drawNode(*node.effects.mask);
      canvas_.endLayer();
    }
    canvas_.endLayer();
    canvas_.restore();
  }

 private:
  // `shown` is where the node is on screen now; its own drawing (and clip)
  // moves there, its children follow their own animations.
  void drawNodeAndChildren(const Node& node, const Rect& shown) {
    const bool moved = !(shown == node.frame);
    if (moved && (!(shown.width() > 0) || !(shown.height() > 0) || !(node.frame.width() > 0) ||
                  !(node.frame.height() > 0))) {
      return;
    }
    const AffineTransform toShown = moved ? mapping(node.frame, shown) : AffineTransform();
    if (moved) canvas_.concat(toShown);
    const bool clips = node.effects.clipsToBounds || node.effects.clipPath;
    if (node.effects.clipsToBounds) canvas_.clipToRect(node.frame);
    if (node.effects.clipPath) canvas_.clipToPath(*node.effects.clipPath);
    const Rect visible = canvas_.clipBounds();
    if (clips && node.frame.intersection(visible).isEmpty()) return;
    const double reach = reachOf(node);
    if (!node.frame.insetBy(-reach, -reach).intersection(visible).isEmpty()) {
      canvas_.save();
      node.drawContent(canvas_, style_);
      canvas_.restore();
    }
    if (moved) canvas_.concat(mapping(shown, node.frame));
    for (const auto& child : node.children) {
      if (child) drawNode(*child);
    }
  }

  Canvas& canvas_;
  UserInterfaceStyle style_;
  double now_;
};

UserInterfaceStyle toStyle(ColorScheme scheme) {
  return scheme == ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
}

// Text laid out with its layout (rich and selectable text, fields and
// editors): the selection highlight, the text or the placeholder, the caret.
void drawLaidOutText(Canvas& canvas, const Node& node, UserInterfaceStyle style) {
  static const Color kAccent = Color::fromRGB(0x007AFF);
  static const Color kPlaceholder(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.3);
  const TextLayout& layout = *node.textLayout;
  const Point origin = node.textOrigin;
  auto shifted = [origin](const Rect& rect) {
    return Rect{rect.minX() + origin.x, rect.minY() + origin.y, rect.width(), rect.height()};
  };
  canvas.save();
  canvas.clipToRect(node.frame.insetBy(-1, -1));
  if (node.selectedRange) {
    const Paint highlight(kAccent.withAlphaComponent(0.25).resolved(style));
    for (const Rect& rect :
         layout.selectionRects(node.selectedRange->first, node.selectedRange->second)) {
      canvas.fillRect(shifted(rect), highlight);
    }
  }
  if (node.draw == DrawKind::textInput && node.text.empty()) {
    if (!node.placeholder.empty()) {
      TextLayoutOptions options = layout.options();
      options.defaults.foregroundColor = kPlaceholder;
      canvas.drawTextLayout(*TextLayout::make(AttributedString(node.placeholder), options), origin,
                            style);
    }
  } else {
    canvas.drawTextLayout(layout, origin, style);
  }
  if (node.caretOffset) {
    canvas.fillRect(shifted(layout.caretRect(*node.caretOffset)), Paint(kAccent.resolved(style)));
  }
  canvas.restore();
}

}  // namespace

void Node::drawContent(Canvas& canvas, UserInterfaceStyle style) const {
  if (textLayout) {
    drawLaidOutText(canvas, *this, style);
    return;
  }
  switch (draw) {
    case DrawKind::none:
    case DrawKind::hosted:  // the embedded platform view draws itself
      return;
    case DrawKind::text:
      drawText(canvas, *this, text, foregroundColor, style);
      return;
    case DrawKind::image:
      drawImage(canvas, *this, style);
      return;
    case DrawKind::shape:
      drawShape(canvas, *this, style);
      return;
    case DrawKind::textInput:
      drawTextInput(canvas, *this, style);
      return;
    case DrawKind::toggle:
      drawToggle(canvas, *this, style);
      return;
    case DrawKind::progress:
      drawProgress(canvas, *this, style);
      return;
  }
}

void drawNodeTree(Canvas& canvas, const Node& root, UserInterfaceStyle style) {
  canvas.save();
  NodeTreeDrawer(canvas, style).drawNode(root);
  canvas.restore();
}

void drawGraph(Canvas& canvas, const ViewGraph& graph) {
  const UserInterfaceStyle style = toStyle(graph.environment().colorScheme);
  for (const NodePtr& layer : graph.layers()) {
    if (layer) drawNodeTree(canvas, *layer, style);
  }
}

void DrawingNode::drawContent(Canvas& canvas, UserInterfaceStyle style) const {
  (void)style;
  if (!renderer_ || frame.isEmpty()) return;
  canvas.translate(frame.minX(), frame.minY());
  renderer_(canvas, frame.size);
}

Size DrawingNode::computeSize(const ProposedSize& proposal) {
  return proposal.replacingUnspecified({10, 10});
}

View CanvasView(CanvasRenderer renderer) {
  return View("Canvas", [renderer = std::move(renderer)](detail::Builder& b, std::uint64_t id,
                                                         std::vector<NodePtr>& out) {
    out.push_back(b.make<DrawingNode>(id, renderer));
  });
}

}  // namespace tz::ui
