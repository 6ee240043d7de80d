#include <algorithm>

#include "dispatch/main_queue.h"
#include "swiftui/detail/graph_core.h"
#include "swiftui/drawing.h"

namespace tz::ui {

namespace {

CanvasBlendMode toCanvas(BlendMode mode) {
  switch (mode) {
    case BlendMode::destinationOut:
      return CanvasBlendMode::destinationOut;
    case BlendMode::normal:
      break;
  }
  return CanvasBlendMode::normal;
}

// How far past its frame a node's own drawing may reach.
double reachOf(const Node& node) {
  return 1 + (node.content ? std::max(0.0, node.content->strokeWidth()) : 0.0);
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
    transform =
        transform.concatenating(AffineTransform::translation(-ax, -ay)
                                    .concatenating(AffineTransform::scale(
                                        node.effects.scale.width, node.effects.scale.height))
                                    .concatenating(AffineTransform::translation(ax, ay)));
  }
  return transform;
}

// Where a node's own drawing lies; none when it cannot be told beforehand
// (closures, pictures drawn at their own size, animated values).
std::optional<Rect> ownDrawing(const Node& node) {
  if (node.motion.track) return std::nullopt;
  if (!node.content) return Rect::null();
  return node.content->drawnArea(node);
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
    if (child->effects.blurRadius > 0)
      area = area.insetBy(-3 * child->effects.blurRadius, -3 * child->effects.blurRadius);
    all = all->unionWith(area);
  }
  if (!all->isNull() && node.effects.clipsToBounds)
    *all = all->intersection(node.frame.insetBy(-1, -1));
  if (!all->isNull() && node.effects.clipPath) {
    *all = all->intersection(node.effects.clipPath->boundingBox().insetBy(-1, -1));
  }
  return all;
}

// Whether a node and its subtree paint nothing, wherever their animations
// take them (an embedded UIKit view is drawn by its own view).
bool subtreePaintsNothing(const Node& node) {
  if (node.content && !node.content->paintsNothing()) {
    const std::optional<Rect> area = node.content->drawnArea(node);
    if (!area || !area->isNull()) return false;
  }
  for (const auto& child : node.children) {
    if (!child || child->effects.hidden) continue;
    if (!child->motion.track && !(child->effects.opacity > 0)) continue;
    if (!subtreePaintsNothing(*child)) return false;
  }
  return true;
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
    const NodeEffects& effects = node.effects;
    if (effects.hidden) return;
    const bool tracked = node.motion.track.has_value();
    const double opacity =
        std::clamp(tracked ? node.presentationOpacity(now_) : effects.opacity, 0.0, 1.0);
    if (!(opacity > 0)) return;
    const Rect frame = tracked ? node.presentationFrame(now_) : node.frame;
    canvas_.save();
    transformBy(node, frame, tracked);
    const bool group = effects.blurRadius > 0 || effects.blendMode != BlendMode::normal ||
                       effects.mask || (opacity < 1 && !node.children.empty());
    if (group) {
      drawGroup(node, frame, opacity);
    } else {
      canvas_.setAlpha(opacity);
      drawNodeAndChildren(node, frame);
    }
    canvas_.restore();
  }

 private:
  // The node's scale and rotation about their anchors in `frame`.
  void transformBy(const Node& node, const Rect& frame, bool tracked) {
    const NodeEffects& effects = node.effects;
    const Size scale = tracked ? node.presentationScale(now_) : effects.scale;
    const double rotation = tracked ? node.presentationRotation(now_) : effects.rotation;
    if (scale.width != 1 || scale.height != 1) {
      const double ax = frame.minX() + effects.scaleAnchor.x * frame.width();
      const double ay = frame.minY() + effects.scaleAnchor.y * frame.height();
      canvas_.concat(AffineTransform::translation(-ax, -ay)
                         .concatenating(AffineTransform::scale(scale.width, scale.height))
                         .concatenating(AffineTransform::translation(ax, ay)));
    }
    if (rotation != 0) {
      const double ax = frame.minX() + effects.rotationAnchor.x * frame.width();
      const double ay = frame.minY() + effects.rotationAnchor.y * frame.height();
      canvas_.concat(AffineTransform::translation(-ax, -ay)
                         .concatenating(AffineTransform::rotation(rotation))
                         .concatenating(AffineTransform::translation(ax, ay)));
    }
  }

  // The node and its children as one picture: faded, blurred, blended and
  // masked together, in a layer no larger than what it holds (none for a
  // subtree that draws nothing).
  void drawGroup(const Node& node, const Rect& frame, double opacity) {
    const NodeEffects& effects = node.effects;
    const std::optional<Rect> drawn = subtreeDrawing(node);
    if (drawn ? drawn->isNull() : subtreePaintsNothing(node)) return;
    const bool blurs = effects.blurRadius > 0;
    LayerOptions options;
    options.opacity = opacity;
    options.blendMode = toCanvas(effects.blendMode);
    options.bounds = drawn;
    // A mask cuts the blurred picture: the blur gets a layer of its own.
    const bool blurApart = blurs && effects.mask;
    if (blurs && !blurApart) options.blurRadius = effects.blurRadius;
    canvas_.beginLayer(options);
    if (blurApart) {
      LayerOptions blur;
      blur.blurRadius = effects.blurRadius;
      blur.bounds = drawn;
      canvas_.beginLayer(blur);
    }
    canvas_.save();
    drawNodeAndChildren(node, frame);
    canvas_.restore();
    if (blurApart) canvas_.endLayer();
    if (effects.mask) {
      // Keeps the content where the mask paints.
      LayerOptions mask;
      mask.blendMode = CanvasBlendMode::destinationIn;
      canvas_.beginLayer(mask);
      drawNode(*effects.mask);
      canvas_.endLayer();
    }
    canvas_.endLayer();
  }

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
    if (node.content && !node.frame.insetBy(-reach, -reach).intersection(visible).isEmpty()) {
      canvas_.save();
      node.content->draw(canvas_, node, style_);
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

}  // namespace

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

void CanvasContent::draw(Canvas& canvas, const Node& node, UserInterfaceStyle) const {
  if (!renderer || node.frame.isEmpty()) return;
  canvas.translate(node.frame.minX(), node.frame.minY());
  renderer(canvas, node.frame.size);
}

Size DrawingNode::computeSize(const ProposedSize& proposal) {
  return proposal.replacingUnspecified({10, 10});
}

bool CanvasContent::sameAs(const NodeContent& other) const {
  const auto* o = other.as<CanvasContent>();
  return o && key.value && o->key.value && key.equal == o->key.equal &&
         (key.value == o->key.value || key.equal(key.value.get(), o->key.value.get()));
}

View CanvasView(CanvasRenderer renderer) { return detail::canvasView(std::move(renderer), {}); }

namespace detail {

View canvasView(CanvasRenderer renderer, CanvasKey key) {
  return View("Canvas", [renderer = std::move(renderer), key = std::move(key)](
                            detail::Builder& b, std::uint64_t id, std::vector<NodePtr>& out) {
    out.push_back(b.make<DrawingNode>(id, renderer, key));
  });
}

}  // namespace detail

}  // namespace tz::ui
