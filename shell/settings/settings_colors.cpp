/*
 * Defines the grouped background as one dynamic colour built from two fixed RGB values.
 */
#include "shell/settings/settings_colors.h"

namespace tz {

Color groupedBackgroundColor() {
  return Color::dynamic(Color::fromRGB(0x000000), Color::fromRGB(0xF2F2F7));
}

}  // namespace tz
