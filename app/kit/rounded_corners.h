#pragma once

#include "swiftui/view.h"
#include "uikit/bezier_path.h"

namespace tz {

// A shape that rounds only the chosen corners, by `radius` both ways.
ui::Shape RoundedCorners(double radius, UIRectCorner corners);

// Clips `view` so the listed corners are rounded by `cornerRadius` and the
// others by `otherRadius`.
ui::View clipCorners(const ui::View& view, UIRectCorner corners, double otherRadius,
                     double cornerRadius);

}  // namespace tz
