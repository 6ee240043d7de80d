/*
 * Draws a view tree onto a canvas using each view's presentation values, and places an image
 * inside bounds for a content mode. drawViewHierarchy builds a HierarchyDrawer that shifts the
 * canvas so the root's bounds origin sits at the current origin. It then recurses: drawView
 * decides whether a view needs its own canvas layer, and drawViewAndSubviews paints the view, its
 * plain sublayers and its subviews, each subview in its own transformed coordinates. Paired save
 * and restore calls keep one view's clip, alpha and transform from leaking into its siblings.
 */
#include "uikit/view_drawing.h"

#include <algorithm>
#include <cmath>

#include "uikit/detail/view_transforms.h"

namespace tz {
namespace {

StrokeStyle borderStyle(double width) {
  StrokeStyle style;
  style.lineWidth = width;
  return style;
}

// The border lies inside the bounds.
void drawBorder(Canvas& canvas, const CALayer& layer, const Rect& bounds,
                UserInterfaceStyle style) {
  const double width = layer.borderWidth;
  if (!(width > 0) || !std::isfinite(width)) return;
  // The stroke is centred on a rect inset by half its width so all of it stays inside the bounds.
  // For example, width 4 on a 100×50 rect strokes (2, 2, 96, 46), with the radius cut by 2 so the
  // curve stays concentric.
  const Rect inner = bounds.insetBy(width / 2, width / 2);
  if (inner.isNull()) return;
  canvas.strokePath(layer.cornerPath(inner, std::max(0.0, layer.cornerRadius - width / 2)),
                    layer.borderColor.resolved(style), borderStyle(width));
}

// How far past its bounds a layer's shadow reaches.
double shadowReach(const CALayer& layer) {
  if (!(layer.shadowOpacity > 0)) return 0;
  // Example: radius 4 and offset (3, -5) reach 4×1.5 + 5 + 1 = 12 points past each edge.
  return std::max(0.0, layer.shadowRadius) * 1.5 +
         std::max(std::abs(layer.shadowOffset.width), std::abs(layer.shadowOffset.height)) + 1;
}

class HierarchyDrawer {
 public:
  HierarchyDrawer(Canvas& canvas, ViewDrawingReport* report) : canvas_(canvas), report_(report) {}

  void drawRoot(UIView& root) {
    const Rect b = root.presentationBounds();
    canvas_.save();
    canvas_.translate(-b.minX(), -b.minY());
    // Maps device space back to the root's coordinates. Concatenating it after a nested view's
    // current transform gives that view's area relative to the root, whatever transform the
    // caller's canvas already carried.
    toRoot_ = canvas_.transform().inverted();
    drawView(root, root.traitCollection().userInterfaceStyle, true);
    canvas_.restore();
  }

 private:
  void drawView(UIView& view, UserInterfaceStyle style, bool isRoot) {
    if (view.isHidden() && !isRoot) return;
    const double alpha = std::clamp(view.presentationAlpha(), 0.0, 1.0);
    if (!(alpha > 0)) return;
    const CALayer& layer = view.layer();
    const bool shadow = layer.shadowOpacity > 0 && !layer.masksToBounds;
    // A layer is needed when alpha below 1 covers subviews, so that overlapping children blend as
    // one picture, and when there is a shadow, which needs the drawn alpha. A leaf view with
    // partial alpha just sets the canvas alpha.
    const bool group = shadow || (alpha < 1 && !view.subviews().empty());
    canvas_.save();
    if (!group) {
      canvas_.setAlpha(alpha);
      drawViewAndSubviews(view, style);
      canvas_.restore();
      return;
    }
    LayerOptions options;
    options.opacity = alpha;
    if (shadow) {
      Color color = layer.shadowColor.value_or(Color::black()).resolved(style);
      // The shadow colour defaults to black, and its alpha is scaled by the clamped opacity. For
      // example, colour alpha 0.8 at opacity 0.5 gives 0.4.
      color = color.withAlphaComponent(color.alpha() * std::clamp(layer.shadowOpacity, 0.0, 1.0));
      options.shadow = CanvasShadow{color, std::max(0.0, layer.shadowRadius), layer.shadowOffset};
    }
    canvas_.beginLayer(options);
    drawViewAndSubviews(view, style);
    canvas_.endLayer();
    canvas_.restore();
  }

  void drawViewAndSubviews(UIView& view, UserInterfaceStyle style) {
    const CALayer& layer = view.layer();
    const Rect bounds = view.presentationBounds();
    const Path shape = layer.cornerPath(bounds, layer.cornerRadius);
    if (layer.masksToBounds) canvas_.clipToPath(shape);
    // This is read after the mask clip, so visible already reflects rounded-corner clipping.
    const Rect visible = canvas_.clipBounds();
    const double reach = shadowReach(layer);
    // A view that does not clip may still have subviews inside the redrawn area, so only clipping
    // views return early.
    const bool shown = !bounds.insetBy(-reach, -reach).intersection(visible).isEmpty();
    // A clipping view outside what is redrawn hides its whole subtree.
    if (!shown && layer.masksToBounds) return;
    if (shown) {
      if (auto background = view.presentationBackgroundColor()) {
        canvas_.fillPath(shape, background->resolved(style));
      }
      canvas_.save();
      // save and restore isolate any canvas changes a subclass's draw makes from the sublayers and
      // subviews drawn next.
      view.draw(canvas_, bounds.intersection(visible));
      canvas_.restore();
      if (report_ != nullptr) {
        ++report_->viewsDrawn;
        if (view.drawsContinuously()) {
          report_->continuousAreas.push_back(
              canvas_.transform().concatenating(toRoot_).apply(bounds));
        }
      }
    }
    // Painting order is background, content, plain sublayers, subviews, and the border last, on
    // top of everything.
    for (const auto& sublayer : layer.sublayers()) {
      if (sublayer) drawLayer(*sublayer, style);
    }
    for (const auto& subview : view.subviews()) {
      if (!subview) continue;
      // A subview's override style replaces the inherited one for it and its descendants.
      const UserInterfaceStyle childStyle =
          subview->overrideUserInterfaceStyle() != UserInterfaceStyle::unspecified
              ? subview->overrideUserInterfaceStyle()
              : style;
      canvas_.save();
      canvas_.concat(detail::transformToSuperview(*subview, detail::ViewValues::presented));
      drawView(*subview, childStyle, false);
      canvas_.restore();
    }
    if (shown) drawBorder(canvas_, layer, bounds, style);
  }

  // A plain layer added to a view's layer: background, corners, border and
  // its own sublayers.
  void drawLayer(const CALayer& layer, UserInterfaceStyle style) {
    if (layer.isHidden || !(layer.opacity > 0)) return;
    canvas_.save();
    canvas_.setAlpha(std::min(1.0, layer.opacity));
    // The layer's bounds are centred on its position, with the presentation transform applied
    // about that centre.
    canvas_.concat(
        AffineTransform::translation(-layer.bounds.midX(), -layer.bounds.midY())
            .concatenating(layer.presentationTransform().affine())
            .concatenating(AffineTransform::translation(layer.position.x, layer.position.y)));
    const Path shape = layer.cornerPath(layer.bounds, layer.cornerRadius);
    if (layer.masksToBounds) canvas_.clipToPath(shape);
    if (layer.backgroundColor) canvas_.fillPath(shape, layer.backgroundColor->resolved(style));
    for (const auto& sublayer : layer.sublayers()) {
      if (sublayer) drawLayer(*sublayer, style);
    }
    drawBorder(canvas_, layer, layer.bounds, style);
    canvas_.restore();
  }

  Canvas& canvas_;
  ViewDrawingReport* report_;
  AffineTransform toRoot_;
};

}  // namespace

void drawViewHierarchy(Canvas& canvas, UIView& root, ViewDrawingReport* report) {
  HierarchyDrawer(canvas, report).drawRoot(root);
}

Rect contentRect(UIViewContentMode mode, const Rect& bounds, const Size& imageSize) {
  const Rect b = bounds.standardized();
  const double w = imageSize.width;
  const double h = imageSize.height;
  // An image with zero, negative or NaN size fills the bounds.
  if (!(w > 0) || !(h > 0)) return b;
  switch (mode) {
    case UIViewContentMode::scaleToFill:
    case UIViewContentMode::redraw:
      return b;
    case UIViewContentMode::scaleAspectFit:
    case UIViewContentMode::scaleAspectFill: {
      // Example: 200×100 bounds and a 50×50 image give sx 4 and sy 2. Fit uses s=2, giving (50, 0,
      // 100, 100); fill uses s=4, giving (0, -50, 200, 200).
      const double sx = b.width() / w;
      const double sy = b.height() / h;
      const double s =
          mode == UIViewContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
    }
    default:
      break;
  }
  // Natural size, placed by the mode's edges.
  double x = b.midX() - w / 2;
  double y = b.midY() - h / 2;
  switch (mode) {
    case UIViewContentMode::top:
      y = b.minY();
      break;
    case UIViewContentMode::bottom:
      y = b.maxY() - h;
      break;
    case UIViewContentMode::left:
      x = b.minX();
      break;
    case UIViewContentMode::right:
      x = b.maxX() - w;
      break;
    case UIViewContentMode::topLeft:
      x = b.minX();
      y = b.minY();
      break;
    case UIViewContentMode::topRight:
      x = b.maxX() - w;
      y = b.minY();
      break;
    case UIViewContentMode::bottomLeft:
      x = b.minX();
      y = b.maxY() - h;
      break;
    case UIViewContentMode::bottomRight:
      x = b.maxX() - w;
      y = b.maxY() - h;
      break;
    default:
      break;
  }
  return {x, y, w, h};
}

}  // namespace tz
