#pragma once

#include "graphics/color.h"

namespace tz {

// The dark colour in the dark style, the light one in every other style.
inline Color dynamicColor(const Color& dark, const Color& light) {
  return Color::dynamic(dark, light);
}

}  // namespace tz
