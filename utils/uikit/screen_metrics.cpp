/*
 * Reads the main screen's scale, bounds and style, and the key window's safe-area insets.
 */
#include "utils/uikit/screen_metrics.h"

#include <algorithm>

#include "uikit/screen.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

// Example: a screen scale of 3 gives about 0.333 points per pixel.
double screenPixel() { return 1.0 / UIScreen::main().scale(); }

double screenMinSide() {
  Rect bounds = UIScreen::main().bounds();
  return std::min(bounds.height(), bounds.width());
}

UIUserInterfaceStyle screenUserInterfaceStyle() {
  return UIScreen::main().traitCollection().userInterfaceStyle;
}

bool screenIsSmall() { return UIScreen::main().bounds().height() < 668; }

bool screenIsNarrow() { return UIScreen::main().bounds().width() < 376; }

bool hasTopSafeAreaInset() { return keyWindowSafeAreaInsets().top > 0; }

EdgeInsets keyWindowSafeAreaInsets() {
  auto window = activeKeyWindow(UIApplication::shared());
  // Zero insets when there is no key window, so hasTopSafeAreaInset then returns false.
  return window ? window->safeAreaInsets() : EdgeInsets{};
}

}  // namespace tz
