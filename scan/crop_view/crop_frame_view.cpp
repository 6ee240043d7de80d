#include "scan/crop_view/crop_frame_view.h"

#include <cmath>
#include <numbers>

#include "app/resources/asset_symbols.h"
#include "swiftui/drawing.h"

namespace tz {

namespace {

// How far the control points of a quarter circle lie from its ends, per radius.
constexpr double kArcControl = 0.5522847498;

Point transformed(const AffineTransform& transform, double x, double y) {
  return transform.apply(Point{x, y});
}

}  // namespace

CropFrameView CropFrameView::editor(const Rect& frame, std::optional<RectVertex> selected) {
  return CropFrameView{frame, selected, 0.4, 15, 3, 26, 0};
}

CropFrameView CropFrameView::overlay(const Rect& frame) {
  return CropFrameView{frame, std::nullopt, 0.25, 15, 3, 26, 0};
}

Path cropCornerPath(const Point& position, double angle, double radius, double length,
                    double offset) {
  const AffineTransform transform =
      AffineTransform::translation(-offset, -offset)
          .concatenating(AffineTransform::rotation(angle))
          .concatenating(AffineTransform::translation(position.x, position.y));
  const double r = radius;
  const double k = kArcControl * r;
  Path path;
  path.moveTo(transformed(transform, 0, length));
  path.addLineTo(transformed(transform, 0, r));
  path.addCurveTo(transformed(transform, r, 0), transformed(transform, 0, r - k),
                  transformed(transform, r - k, 0));
  path.addLineTo(transformed(transform, length, 0));
  return path;
}

void CropFrameView::draw(Canvas& canvas, const Size& size) const {
  const Color mask = AssetSymbols::backgroundPrimary()
                         .color()
                         .resolved(UserInterfaceStyle::dark)
                         .withAlphaComponent(dim);
  canvas.beginLayer(LayerOptions{});
  canvas.fillRect(Rect(0, 0, size.width, size.height), mask);
  LayerOptions cut;
  cut.blendMode = CanvasBlendMode::destinationOut;
  canvas.beginLayer(cut);
  canvas.fillPath(Path::roundedRect(frame, cornerRadius), Color::black());
  canvas.endLayer();
  canvas.endLayer();

  struct Corner {
    RectVertex vertex;
    Point position;
    double angle;
  };
  const double pi = std::numbers::pi;
  const Corner corners[] = {
      {RectVertex::topLeft, {frame.minX(), frame.minY()}, 0},
      {RectVertex::topRight, {frame.maxX(), frame.minY()}, pi / 2},
      {RectVertex::bottomRight, {frame.maxX(), frame.maxY()}, pi},
      {RectVertex::bottomLeft, {frame.minX(), frame.maxY()}, 3 * pi / 2},
  };
  const StrokeStyle stroke{cornerThickness, LineCap::round, LineJoin::round};
  for (const Corner& corner : corners) {
    const bool selected = selectedVertex == corner.vertex;
    canvas.strokePath(
        cropCornerPath(corner.position, corner.angle, cornerRadius, cornerLength, cornerOffset),
        Color::white(1, selected ? 0.5 : 1), stroke);
  }
}

ui::View CropFrameView::body(ui::Context&) const {
  const CropFrameView self = *this;
  return ui::CanvasView([self](Canvas& canvas, const Size& size) { self.draw(canvas, size); });
}

}  // namespace tz
