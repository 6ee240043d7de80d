#pragma once

#include "graphics/color.h"

namespace tz {

// The system's semantic colours the kit draws with, light and dark.
Color secondaryLabelColor();
Color tertiaryLabelColor();
Color opaqueSeparatorColor();
Color systemBackgroundColor();
Color systemOrangeColor();
Color systemYellowColor();

}  // namespace tz
