#pragma once

#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// A speech bubble with an arrow under its bottom edge: the content padded
// by `insets` (and by the arrow's height below), on `background` seen through
// a rounded body and the "bubble-bottom-arrow" image.
struct BubbleView {
  EdgeInsets insets;
  ui::View content;
  ui::View background;
  double arrowHeight = 0;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
