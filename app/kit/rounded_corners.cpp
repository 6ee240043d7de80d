/*
 * Rounds chosen corners, and clips two radii by nesting two such clips.
 */
#include "app/kit/rounded_corners.h"

namespace tz {

ui::Shape RoundedCorners(double radius, UIRectCorner corners) {
  return ui::CustomShape("RoundedCorners", [radius, corners](const Rect& rect) {
    return roundedRectPath(rect, corners, {radius, radius});
  });
}

ui::View clipCorners(const ui::View& view, UIRectCorner corners, double otherRadius,
                     double cornerRadius) {
  const UIRectCorner others = UIRectCorner::all().subtracting(corners);
  // The visible area is where both clips overlap. For corners = top, otherRadius 0 and
  // cornerRadius 12, the top corners round by 12 and the bottom stays square.
  return view.clipShape(RoundedCorners(otherRadius, others))
      .clipShape(RoundedCorners(cornerRadius, corners));
}

}  // namespace tz
