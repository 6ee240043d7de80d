#pragma once

#include "swiftui/view.h"

namespace tz {

// A blurred copy of what lies behind: a new backdrop view shown in
// declarative views, blurred by `radius`, opaque when `opaque`.
struct BackdropBlurView {
  double radius = 0;
  bool opaque = false;

  ui::View body(ui::Context& context) const;
};

// The same content as BackdropBlurView, built free-standing.
ui::View backdropBlur(double radius, bool opaque);

}  // namespace tz
