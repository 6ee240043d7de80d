/*
 * Holds one process-wide screen, and reset() restores its phone size, scale, insets and light
 * appearance.
 */
#include "uikit/screen.h"

namespace tz {

UIScreen& UIScreen::main() {
  static UIScreen screen;
  return screen;
}

void UIScreen::reset() {
  configure({390, 844}, 3, EdgeInsets{47, 0, 34, 0});
  setUserInterfaceStyle(UIUserInterfaceStyle::light);
}

}  // namespace tz
