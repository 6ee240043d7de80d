#pragma once

#include "graphics/color.h"

namespace tz {

using UIUserInterfaceStyle = UserInterfaceStyle;

// The environment a view is shown in.
struct UITraitCollection {
  UIUserInterfaceStyle userInterfaceStyle = UIUserInterfaceStyle::unspecified;
  double displayScale = 3;

  friend bool operator==(const UITraitCollection&, const UITraitCollection&) = default;
};

}  // namespace tz
