#pragma once

#include "swiftui/view.h"

namespace tz {

// A blurred copy of what lies behind, blurred by `radius`. The blur repeats
// the pixels at its edges, so it is opaque whatever `opaque` says.
struct BackdropBlurView {
  double radius = 0;
  bool opaque = false;

  ui::View body(ui::Context& context) const;
};

// The same content as BackdropBlurView, built free-standing.
ui::View backdropBlur(double radius, bool opaque);

}  // namespace tz
