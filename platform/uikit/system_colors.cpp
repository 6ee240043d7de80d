/*
 * Defines each system colour as a function that builds a new Color on every call. All but
 * systemBlueColor are dynamic pairs, passed to Color::dynamic with the dark appearance's colour
 * first and the light one second. Their components come either from channel values divided by 255
 * or from packed RGB values through the local fromRGB helper. The grey and fill helpers hold one
 * channel triple and vary only the alpha, so dark and light differ in strength, not hue.
 * systemBlueColor is fixed and is what UIView::tintColor falls back to.
 */
#include "uikit/system_colors.h"

namespace tz {
namespace {

// Grey text and hairlines of the light appearance, and the same for the dark.
Color lightGrey(double alpha) { return Color(60 / 255.0, 60 / 255.0, 67 / 255.0, alpha); }
Color darkGrey(double alpha) { return Color(235 / 255.0, 235 / 255.0, 245 / 255.0, alpha); }

// The grey of the fills, at each appearance's strength.
Color fill(double darkAlpha, double lightAlpha) {
  // Both sides share the same channel triple, so only alpha differs; systemFillColor, for example,
  // passes 0.36 for dark and 0.2 for light.
  return Color::dynamic(Color(120 / 255.0, 120 / 255.0, 128 / 255.0, darkAlpha),
                        Color(120 / 255.0, 120 / 255.0, 128 / 255.0, lightAlpha));
}

// Keeps the dark-first argument order of Color::dynamic.
Color fromRGB(std::uint32_t dark, std::uint32_t light) {
  return Color::dynamic(Color::fromRGB(dark), Color::fromRGB(light));
}

}  // namespace

Color labelColor() { return Color::dynamic(Color::white(), Color::black()); }

Color secondaryLabelColor() { return Color::dynamic(darkGrey(0.6), lightGrey(0.6)); }

Color tertiaryLabelColor() { return Color::dynamic(darkGrey(0.3), lightGrey(0.3)); }

Color separatorColor() {
  // The dark side here uses its own triple at 0.6 alpha rather than darkGrey.
  return Color::dynamic(Color(84 / 255.0, 84 / 255.0, 88 / 255.0, 0.6), lightGrey(0.29));
}

Color opaqueSeparatorColor() { return fromRGB(0x38383A, 0xC6C6C8); }

Color systemBackgroundColor() { return Color::dynamic(Color::black(), Color::white()); }

Color systemGroupedBackgroundColor() { return fromRGB(0x000000, 0xF2F2F7); }

Color sheetGroupedBackgroundColor() { return fromRGB(0x1C1C1E, 0xF2F2F7); }

Color sheetSecondaryGroupedBackgroundColor() {
  return Color::dynamic(Color::fromRGB(0x2C2C2E), Color::white());
}

Color systemFillColor() { return fill(0.36, 0.2); }

Color secondarySystemFillColor() { return fill(0.32, 0.16); }

Color tertiarySystemFillColor() {
  // Its triple differs from the one in fill, so it is built directly rather than through that
  // helper.
  return Color::dynamic(Color(118 / 255.0, 118 / 255.0, 128 / 255.0, 0.24),
                        Color(118 / 255.0, 118 / 255.0, 128 / 255.0, 0.12));
}

Color systemBlueColor() { return Color(0, 122.0 / 255, 1, 1); }

Color systemRedColor() { return fromRGB(0xFF453A, 0xFF3B30); }

Color systemPinkColor() { return fromRGB(0xFF375F, 0xFF2D55); }

Color systemOrangeColor() { return fromRGB(0xFF9F0A, 0xFF9500); }

Color systemYellowColor() { return fromRGB(0xFFD60A, 0xFFCC00); }

Color systemGrayColor() { return fromRGB(0x8E8E93, 0x8E8E93); }

}  // namespace tz
