#pragma once

#include "graphics/geometry.h"
#include "uikit/trait_collection.h"

namespace tz {

// The phone screen the app draws on: 390 x 844 points at scale 3 with the
// safe-area insets of a notched phone unless configured otherwise.
class UIScreen {
 public:
  static UIScreen& main();

  Rect bounds() const { return bounds_; }
  double scale() const { return scale_; }
  EdgeInsets safeAreaInsets() const { return safeAreaInsets_; }
  UITraitCollection traitCollection() const { return {style_, scale_}; }

  // The system-wide appearance; windows without an override follow it.
  void setUserInterfaceStyle(UIUserInterfaceStyle style);
  void configure(const Size& size, double scale, const EdgeInsets& safeAreaInsets);
  // Back to 390 x 844 at 3, insets 47 / 34, light. For tests.
  void reset();

 private:
  UIScreen() { reset(); }
  Rect bounds_;
  double scale_ = 3;
  EdgeInsets safeAreaInsets_;
  UIUserInterfaceStyle style_ = UIUserInterfaceStyle::light;
};

}  // namespace tz
