/*
 * Defines the two syntax-highlighting themes for code in answers. Each sets a 16-point system
 * font, a plain-text colour, a background and a colour for each built-in token kind. codePalette
 * picks between the two by interface style.
 */
#include "chat/messages/code_palettes.h"

namespace tz {
namespace {

using Kind = TokenType::Kind;

// Entries are keyed by the kind with an empty second field; the output format looks colours up by
// the whole TokenType.
TokenType kind(Kind k) { return TokenType{k, {}}; }

}  // namespace

HighlightTheme darkCodePalette() {
  HighlightTheme theme;
  theme.font = Font::systemFont(16);
  theme.plainTextColor = Color(0.84, 0.84, 0.84);
  theme.backgroundColor = Color(0.18, 0.19, 0.2);
  // Several kinds share a colour, such as type, call, property and dotAccess in the dark palette.
  theme.tokenColors = {
      {kind(Kind::keyword), Color(0.992, 0.791, 0.45)},
      {kind(Kind::string), Color(0.966, 0.517, 0.29)},
      {kind(Kind::type), Color(0.431, 0.714, 0.533)},
      {kind(Kind::call), Color(0.431, 0.714, 0.533)},
      {kind(Kind::number), Color(0.559, 0.504, 0.745)},
      {kind(Kind::comment), Color(0.484, 0.483, 0.504)},
      {kind(Kind::property), Color(0.431, 0.714, 0.533)},
      {kind(Kind::dotAccess), Color(0.431, 0.714, 0.533)},
      {kind(Kind::preprocessing), Color(0.992, 0.791, 0.45)},
  };
  return theme;
}

HighlightTheme lightCodePalette() {
  HighlightTheme theme;
  theme.font = Font::systemFont(16);
  theme.plainTextColor = Color(0, 0, 0);
  theme.backgroundColor = Color(1, 0.99, 0.9);
  theme.tokenColors = {
      {kind(Kind::keyword), Color(0.161, 0.259, 0.467)},
      {kind(Kind::string), Color(0.875, 0.027, 0)},
      {kind(Kind::type), Color(0.706, 0.27, 0)},
      {kind(Kind::call), Color(0.278, 0.415, 0.593)},
      {kind(Kind::number), Color(0.161, 0.259, 0.467)},
      {kind(Kind::comment), Color(0.765, 0.455, 0.11)},
      {kind(Kind::property), Color(0.278, 0.415, 0.593)},
      {kind(Kind::dotAccess), Color(0.278, 0.415, 0.593)},
      {kind(Kind::preprocessing), Color(0.392, 0.391, 0.52)},
  };
  return theme;
}

HighlightTheme codePalette(UserInterfaceStyle style) {
  // Every style other than dark gets the light palette.
  return style == UserInterfaceStyle::dark ? darkCodePalette() : lightCodePalette();
}

}  // namespace tz
