#pragma once

#include "graphics/geometry.h"
#include "uikit/trait_collection.h"

namespace tz {

// Metrics of the main screen.
double screenPixel();  // one device pixel in points
double screenMinSide();
UIUserInterfaceStyle screenUserInterfaceStyle();
bool screenIsSmall();   // less than 668 points high
bool screenIsNarrow();  // less than 376 points wide

// The shared application's key window: whether its safe area reaches in from
// the top, and its safe-area insets (zero without a key window).
bool hasTopSafeAreaInset();
EdgeInsets keyWindowSafeAreaInsets();

}  // namespace tz
