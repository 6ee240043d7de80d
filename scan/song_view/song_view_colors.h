#pragma once

#include "graphics/color.h"

namespace tz {

// The system's pink, light and dark.
Color systemPinkColor();
// The system's fill for thin shapes, light and dark.
Color songFillColor();

}  // namespace tz
