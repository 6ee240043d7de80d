#pragma once

#include "uikit/layer.h"

namespace tz {

// Scales the layer on screen to `scale` (x and y) over `duration` seconds,
// starting from the transform it shows now, and keeps it there. The model
// transform is left unchanged; a running scale under "transform" is replaced.
void animateScale(CALayer& layer, double scale, double duration);

}  // namespace tz
