/*
 * Builds the GitHub-style Markdown theme, each colour a dynamic pair picked by dark or light
 * appearance, and derives copies of a theme with a new body colour and size. All other fields keep
 * their header defaults.
 */
#include "text/markdown_theme.h"

namespace tz {
namespace {

// Pairs a dark and a light RGB value into one dynamic colour, with the same alpha applied to both.
Color dynamicHex(std::uint32_t dark, std::uint32_t light, double alpha = 1) {
  return Color::dynamic(Color::fromRGB(dark, alpha), Color::fromRGB(light, alpha));
}

}  // namespace

MarkdownTheme MarkdownTheme::gitHub() {
  MarkdownTheme theme;
  theme.textColor = dynamicHex(0xF0F6FC, 0x1F2328);
  theme.secondaryTextColor = dynamicHex(0x9198A1, 0x59636E);
  theme.linkColor = dynamicHex(0x4493F8, 0x0969DA);
  theme.inlineCodeBackground = dynamicHex(0x656C76, 0x818B98, 0.2);
  theme.codeBlockBackground = dynamicHex(0x151B23, 0xF6F8FA);
  theme.codeBlockTextColor = dynamicHex(0xF0F6FC, 0x1F2328);
  theme.separatorColor = dynamicHex(0x3D444D, 0xD1D9E0);
  return theme;
}

MarkdownTheme MarkdownTheme::withBodyText(const Color& foreground, double fontSize) const {
  MarkdownTheme theme = *this;
  theme.textColor = foreground;
  theme.bodyFontSize = fontSize;
  return theme;
}

}  // namespace tz
