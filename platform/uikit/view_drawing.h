#pragma once

#include <vector>

#include "graphics/canvas.h"
#include "uikit/view.h"

namespace tz {

// What a pass of drawViewHierarchy did.
struct ViewDrawingReport {
  int viewsDrawn = 0;  // views whose background or content was painted
  // Areas (the root's coordinates) of views that change every frame.
  std::vector<Rect> continuousAreas;
};

// Draws a view and its subviews on the canvas, the root's bounds origin at
// the canvas's current origin. The root is drawn even when hidden. Views
// outside the canvas's clip bounds are skipped; presentation values
// (mid-animation) are drawn. Alpha applies to a view and its subviews as one
// picture; a shadow is the blurred alpha of what the view drew.
void drawViewHierarchy(Canvas& canvas, UIView& root, ViewDrawingReport* report = nullptr);

// Where an image of `imageSize` points is drawn in `bounds` for a content mode.
Rect contentRect(UIViewContentMode mode, const Rect& bounds, const Size& imageSize);

}  // namespace tz
