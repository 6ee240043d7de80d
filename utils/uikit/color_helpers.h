#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

struct RGBA {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 0;
  friend bool operator==(const RGBA&, const RGBA&) = default;
};

RGBA rgba(const Color& color);
HSBA hsba(const Color& color);
// Perceived brightness: (red * 299 + green * 587 + blue * 114) / 1000.
double brightness(const Color& color);
bool isLight(const Color& color);

// "RRGGBB" when opaque, else "RRGGBBAA"; each component * 255 truncated.
std::string hexString(const Color& color);
// Red, green, blue and alpha as decimal texts joined by single spaces.
std::string rgbaDescription(const Color& color);

// Six or eight hex digits, "#" optional, surrounding whitespace ignored;
// scanning stops at the first character that is not a hex digit. Any other
// length is reported as a soft assertion and gives no colour.
std::optional<Color> colorWithHex(const std::string& text);
// Three or four decimal numbers split at `separator`; nothing when a part is
// not a number or the count is wrong.
std::optional<Color> colorWithComponents(const std::string& text,
                                         const std::string& separator = " ");

// Bytes from least significant: alpha, red, green, blue.
std::uint32_t pixelValue(const Color& color);
Color colorWithPixelValue(std::uint32_t value);

// True when the distance between the two colours' components is less than
// twice the tolerance; false without another colour.
bool isSimilar(const Color& color, const std::optional<Color>& other, double tolerance);
// Every component (alpha too) as color * fraction + other * (1 - fraction).
Color blended(const Color& color, const Color& other, double fraction);
Color mixedWithWhite(const Color& color, double fraction);
Color mixedWithBlack(const Color& color, double fraction);

// The colour as declarative views use it, optionally with an opacity that
// multiplies its alpha.
inline Color swiftUIColor(const Color& color) { return color; }
Color swiftUIColor(const Color& color, double opacity);

// An image of the colour inside a rounded rectangle, at the main screen's
// scale; an empty image when nothing can be drawn.
Image imageOfColor(const Color& color, const Size& size = {1, 1}, double cornerRadius = 0);

}  // namespace tz
