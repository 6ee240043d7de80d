/*
 * Draws the crop frame on a canvas. A full-area rectangle with a rounded window cut out is filled
 * in a dark dimming colour. Then four corner marks are stroked white, each the same top-left mark
 * turned a quarter turn further per corner, with a dragged corner at half opacity.
 */
#include "scan/crop_view/crop_frame_view.h"

#include <algorithm>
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

// The whole area with the rounded window cut out: the window runs the other
// way round, so it stays open under either fill rule.
Path dimmingPath(const Size& size, const Rect& window, double radius) {
  Path path;
  path.moveTo({0, 0});
  path.addLineTo({size.width, 0});
  path.addLineTo({size.width, size.height});
  path.addLineTo({0, size.height});
  path.closeSubpath();
  // An empty window leaves the whole area dimmed, with no cut-out.
  if (window.isEmpty()) return path;
  // The radius is capped at half the window's shorter side so opposite arcs never overlap; a 20 x
  // 100 window with radius 15 uses r = 10.
  const double r = std::min({radius, window.width() / 2, window.height() / 2});
  const double k = kArcControl * r;
  const double x0 = window.minX(), y0 = window.minY(), x1 = window.maxX(), y1 = window.maxY();
  path.moveTo({x0 + r, y0});
  path.addCurveTo({x0, y0 + r}, {x0 + r - k, y0}, {x0, y0 + r - k});
  path.addLineTo({x0, y1 - r});
  path.addCurveTo({x0 + r, y1}, {x0, y1 - r + k}, {x0 + r - k, y1});
  path.addLineTo({x1 - r, y1});
  path.addCurveTo({x1, y1 - r}, {x1 - r + k, y1}, {x1, y1 - r + k});
  path.addLineTo({x1, y0 + r});
  path.addCurveTo({x1 - r, y0}, {x1, y0 + r - k}, {x1 - r + k, y0});
  path.closeSubpath();
  return path;
}

}  // namespace

CropFrameView CropFrameView::editor(const Rect& frame, std::optional<RectVertex> selected) {
  // The overlay draws the same marks, but the editor dims more (0.4 against 0.25) and can
  // highlight a dragged corner.
  return CropFrameView{frame, selected, 0.4, 15, 3, 26, 0};
}

CropFrameView CropFrameView::overlay(const Rect& frame) {
  return CropFrameView{frame, std::nullopt, 0.25, 15, 3, 26, 0};
}

Path cropCornerPath(const Point& position, double angle, double radius, double length,
                    double offset) {
  // Applied in the order listed: a shift by −offset on both axes, a turn by `angle` about the
  // corner, then a move to `position`.
  const AffineTransform transform =
      AffineTransform::translation(-offset, -offset)
          .concatenating(AffineTransform::rotation(angle))
          .concatenating(AffineTransform::translation(position.x, position.y));
  const double r = radius;
  const double k = kArcControl * r;
  Path path;
  // The mark runs up the left leg to the arc, round the corner, then along the top; with radius 15
  // and length 26 each straight leg is 11 points.
  path.moveTo(transformed(transform, 0, length));
  path.addLineTo(transformed(transform, 0, r));
  path.addCurveTo(transformed(transform, r, 0), transformed(transform, 0, r - k),
                  transformed(transform, r - k, 0));
  path.addLineTo(transformed(transform, length, 0));
  return path;
}

Color CropFrameView::dimmingColor(double dim) {
  return AssetSymbols::backgroundPrimary()
      .color()
      .resolved(UserInterfaceStyle::dark)
      .withAlphaComponent(dim);
}

void CropFrameView::drawDimming(Canvas& canvas, const Size& size, const Rect& window, double radius,
                                double dim) {
  canvas.fillPath(dimmingPath(size, window, radius), dimmingColor(dim));
}

void CropFrameView::draw(Canvas& canvas, const Size& size) const {
  drawDimming(canvas, size, frame, cornerRadius, dim);

  struct Corner {
    RectVertex vertex;
    Point position;
    double angle;
  };
  const double pi = std::numbers::pi;
  // A quarter turn of π/2 maps the top-left mark's legs onto left and down, which is the inward
  // direction at the top-right corner; the later corners follow the same way round.
  const Corner corners[] = {
      {RectVertex::topLeft, {frame.minX(), frame.minY()}, 0},
      {RectVertex::topRight, {frame.maxX(), frame.minY()}, pi / 2},
      {RectVertex::bottomRight, {frame.maxX(), frame.maxY()}, pi},
      {RectVertex::bottomLeft, {frame.minX(), frame.maxY()}, 3 * pi / 2},
  };
  const StrokeStyle stroke{cornerThickness, LineCap::round, LineJoin::round};
  for (const Corner& corner : corners) {
    // With nothing selected the comparison is false, so every mark is opaque.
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
