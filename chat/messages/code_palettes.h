#pragma once

#include "graphics/color.h"
#include "text/syntax_highlighter.h"

namespace tz {

// The code colours of answers in dark and light appearance. Custom token
// kinds are in neither, so they take the plain-text colour.
HighlightTheme darkCodePalette();
HighlightTheme lightCodePalette();
// The dark palette for the dark style, the light one for every other.
HighlightTheme codePalette(UserInterfaceStyle style);

}  // namespace tz
