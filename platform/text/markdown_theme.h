#pragma once

#include <array>

#include "graphics/color.h"
#include "graphics/font.h"

namespace tz {

// How Markdown blocks look. Sizes other than the body size are relative to
// it (em), so replacing the body size scales headings and code with it.
struct MarkdownTheme {
  double bodyFontSize = 16;
  // Text colour per role.
  Color textColor;           // body, headings, table cells
  Color secondaryTextColor;  // block quotes, list markers
  Color linkColor;
  Color inlineCodeBackground;
  Color codeBlockBackground;
  // Code block text the highlighter leaves uncoloured; it belongs to the
  // code background, so a replaced body colour never reaches it.
  Color codeBlockTextColor;
  Color separatorColor;  // thematic breaks, table borders, quote bars

  std::array<double, 6> headingScale = {2, 1.5, 1.25, 1, 0.875, 0.85};
  FontWeight headingWeight = FontWeight::semibold;
  FontWeight strongWeight = FontWeight::semibold;
  double headingSpacingBefore = 24;
  double headingSpacingAfter = 16;
  double blockSpacing = 16;    // after paragraphs, lists, quotes, code blocks, tables
  double listItemSpacing = 4;  // between the items of a tight list
  double inlineCodeScale = 0.85;
  double codeBlockScale = 0.85;
  double listIndent = 2;   // em per list level
  double quoteIndent = 1;  // em per block quote level

  // The GitHub-style theme, with dynamic colours for light and dark.
  static MarkdownTheme gitHub();

  // The theme with its body text style replaced by exactly these two
  // properties (the theme's own body colour is then not applied; code
  // blocks keep their own text colour on their own background).
  MarkdownTheme withBodyText(const Color& foreground, double fontSize) const;

  friend bool operator==(const MarkdownTheme&, const MarkdownTheme&) = default;
};

}  // namespace tz
