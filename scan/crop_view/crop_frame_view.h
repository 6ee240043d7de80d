#pragma once

#include <optional>

#include "app/images/crop_geometry.h"
#include "graphics/canvas.h"
#include "graphics/geometry.h"
#include "graphics/path.h"
#include "swiftui/view.h"

namespace tz {

// A dimming mask with a clear rounded window and white corner marks around
// it, drawn over the whole area it is given.
struct CropFrameView {
  Rect frame;
  std::optional<RectVertex> selectedVertex;
  double dim = 0.4;
  double cornerRadius = 15;
  double cornerThickness = 3;
  double cornerLength = 26;
  double cornerOffset = 0;

  // The crop editor's look and the capture overlay's.
  static CropFrameView editor(const Rect& frame, std::optional<RectVertex> selected);
  static CropFrameView overlay(const Rect& frame);

  ui::View body(ui::Context& context) const;
  // Draws in an area of `size`, origin at its top-left corner.
  void draw(Canvas& canvas, const Size& size) const;
  // The colour of the dimming of strength `dim`.
  static Color dimmingColor(double dim);
  // The dimming alone: all of `size` but `window`, rounded by `radius`.
  static void drawDimming(Canvas& canvas, const Size& size, const Rect& window, double radius,
                          double dim);
};

// The mark of the top-left corner of a rounded rectangle, open, starting
// (0, length) and ending (length, 0); for another corner it is turned by
// `angle` about its position. Already placed at `position`.
Path cropCornerPath(const Point& position, double angle, double radius, double length,
                    double offset);

}  // namespace tz
