#pragma once

#include "graphics/color.h"

namespace tz {

// The platform's system colours: the one place they are defined. Dynamic ones
// answer the dark appearance's colour first, then the light one.

// Text.
Color labelColor();           // white in the dark, black in the light
Color secondaryLabelColor();  // grey text
Color tertiaryLabelColor();   // fainter grey text (placeholders)

// Lines between items.
Color separatorColor();        // a translucent hairline
Color opaqueSeparatorColor();  // the same without translucency

// Backgrounds.
Color systemBackgroundColor();         // black in the dark, white in the light
Color systemGroupedBackgroundColor();  // behind grouped rows: black, light grey
// The grouped backgrounds of a presented sheet, which the dark appearance
// lifts a level: behind the groups, and of the groups themselves.
Color sheetGroupedBackgroundColor();
Color sheetSecondaryGroupedBackgroundColor();

// Translucent fills for shapes, from the strongest to the faintest.
Color systemFillColor();
Color secondarySystemFillColor();
Color tertiarySystemFillColor();

// Tints.
Color systemBlueColor();  // fixed: the platform's default tint
Color systemRedColor();
Color systemPinkColor();
Color systemOrangeColor();
Color systemYellowColor();
Color systemGrayColor();

}  // namespace tz
