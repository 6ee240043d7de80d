#pragma once

#include "graphics/color.h"

namespace tz {

// The system's grouped background: light grey in the light appearance, black
// in the dark.
Color groupedBackgroundColor();

}  // namespace tz
