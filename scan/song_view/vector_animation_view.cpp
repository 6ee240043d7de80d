/*
 * A UIView that draws a shared VectorAnimation on every frame, posing each layer at the time since
 * its path was last set, plus a declarative wrapper that hosts it. setAnimationPath loads the
 * animation and restarts the clock. draw scales the picture to cover the bounds and paints each
 * layer's fill and stroke under its pose, tinting any paint that is not fixed.
 */
#include "scan/song_view/vector_animation_view.h"

#include <algorithm>

#include "app/resources/icon_rendering.h"
#include "dispatch/main_queue.h"
#include "graphics/canvas.h"
#include "utils/swiftui/ui_kit_containers.h"

namespace tz {

namespace {

// A fixed paint keeps its own colour and any other paint takes the tint. The pose opacity
// multiplies the existing alpha, so alpha 0.8 at opacity 0.5 draws at 0.4.
Color paintColor(const IconPaint& paint, const Color& tint, double opacity) {
  const Color color = paint.kind == IconPaint::Kind::fixed ? paint.color : tint;
  return color.withAlphaComponent(color.alpha() * opacity);
}

}  // namespace

VectorAnimationView::VectorAnimationView() {
  setUserInteractionEnabled(false);
  setBackgroundColor(std::nullopt);
}

void VectorAnimationView::setAnimationPath(const std::filesystem::path& path) {
  // Returning early on the same path keeps repeated updates from restarting the clock.
  if (path_ == path) return;
  path_ = path;
  animation_ = VectorAnimation::load(path);
  startTime_ = MainQueue::shared().now();
  setNeedsDisplay();
}

double VectorAnimationView::elapsed() const { return MainQueue::shared().now() - startTime_; }

void VectorAnimationView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  if (!animation_) return;
  const Rect area = presentationBounds();
  const Size natural = animation_->picture.size;
  if (area.isEmpty() || natural.width <= 0 || natural.height <= 0) return;

  // The larger ratio covers the area: a 100×50 picture in 200×200 uses 4, drawn 400×200 and
  // centred, with its sides clipped.
  const double fill = std::max(area.width() / natural.width, area.height() / natural.height);
  const Color tint = tintColor().resolved(traitCollection().userInterfaceStyle);
  const double seconds = elapsed();
  const Point centre{natural.width / 2, natural.height / 2};

  canvas.save();
  canvas.clipToRect(area);
  canvas.translate(area.midX() - natural.width * fill / 2, area.midY() - natural.height * fill / 2);
  canvas.scale(fill, fill);
  const auto& layers = animation_->picture.layers;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const IconLayer& layer = layers[i];
    const VectorAnimation::Pose pose = animation_->pose(i, seconds);
    if (pose.opacity <= 0 || pose.scale <= 0) continue;
    canvas.save();
    // The layer scales about the picture's centre moved by the pose offset: translate there,
    // scale, then translate back.
    canvas.translate(centre.x + pose.offset.x, centre.y + pose.offset.y);
    canvas.scale(pose.scale, pose.scale);
    canvas.translate(-centre.x, -centre.y);
    // A blurred layer draws into its own canvas layer with that radius; the layer is closed after
    // the fill and the stroke.
    if (layer.blur > 0) {
      LayerOptions options;
      options.blurRadius = layer.blur;
      canvas.beginLayer(options);
    }
    if (!layer.fill.isNone())
      canvas.fillPath(layer.path, paintColor(layer.fill, tint, pose.opacity));
    if (!layer.stroke.isNone()) {
      canvas.strokePath(
          layer.path, paintColor(layer.stroke, tint, pose.opacity),
          StrokeStyle{layer.lineWidth, lineCapOf(layer.lineCap), lineJoinOf(layer.lineJoin)});
    }
    if (layer.blur > 0) canvas.endLayer();
    canvas.restore();
  }
  canvas.restore();
}

// The builder makes the view once, and each update hands it the path, which setAnimationPath
// ignores when it has not changed.
ui::View VectorAnimationPlayer(std::filesystem::path path) {
  UIViewContainer<VectorAnimationView> container;
  container.builder = [] { return std::make_shared<VectorAnimationView>(); };
  return container.onUpdate([path](VectorAnimationView& view) { view.setAnimationPath(path); });
}

}  // namespace tz
