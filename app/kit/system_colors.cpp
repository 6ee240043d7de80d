/*
 * Returns fixed system colours as dynamic pairs. Each one pairs a variant with its counterpart
 * through Color::dynamic, so it follows the current interface style.
 */
#include "app/kit/system_colors.h"

namespace tz {

Color secondaryLabelColor() {
  // Both label colours use the same channel values and differ only in alpha: 0.6 here and 0.3 for
  // tertiary.
  return Color::dynamic(Color(235 / 255.0, 235 / 255.0, 245 / 255.0, 0.6),
                        Color(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.6));
}

Color tertiaryLabelColor() {
  return Color::dynamic(Color(235 / 255.0, 235 / 255.0, 245 / 255.0, 0.3),
                        Color(60 / 255.0, 60 / 255.0, 67 / 255.0, 0.3));
}

Color opaqueSeparatorColor() {
  return Color::dynamic(Color::fromRGB(0x38383A), Color::fromRGB(0xC6C6C8));
}

Color systemBackgroundColor() { return Color::dynamic(Color::black(), Color::white()); }

Color systemOrangeColor() {
  return Color::dynamic(Color::fromRGB(0xFF9F0A), Color::fromRGB(0xFF9500));
}

Color systemYellowColor() {
  return Color::dynamic(Color::fromRGB(0xFFD60A), Color::fromRGB(0xFFCC00));
}

}  // namespace tz
