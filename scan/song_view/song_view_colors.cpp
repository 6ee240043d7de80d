/*
 * Builds two colours that each switch between a light and a dark value: a pink given as hex
 * values, and a grey fill whose alpha drops from 0.36 to 0.2.
 */
#include "scan/song_view/song_view_colors.h"

namespace tz {

Color systemPinkColor() {
  return Color::dynamic(Color::fromRGB(0xFF375F), Color::fromRGB(0xFF2D55));
}

Color songFillColor() {
  return Color::dynamic(Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.36),
                        Color(120 / 255.0, 120 / 255.0, 128 / 255.0, 0.2));
}

}  // namespace tz
