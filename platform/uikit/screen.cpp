#include "uikit/screen.h"

namespace tz {

UIScreen& UIScreen::main() {
  static UIScreen screen;
  return screen;
}

void UIScreen::configure(const Size& size, double scale, const EdgeInsets& safeAreaInsets) {
  bounds_ = {0, 0, size.width, size.height};
  scale_ = scale > 0 ? scale : 1;
  safeAreaInsets_ = safeAreaInsets;
}

void UIScreen::reset() {
  configure({390, 844}, 3, EdgeInsets{47, 0, 34, 0});
  setUserInterfaceStyle(UIUserInterfaceStyle::light);
}

}  // namespace tz
