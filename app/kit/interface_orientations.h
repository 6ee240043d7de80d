#pragma once

#include "uikit/view_controller.h"

namespace tz {

// The interface orientations a screen allows, as a mask.
enum class UIInterfaceOrientationMask : unsigned {
  portrait = 1,
  portraitUpsideDown = 2,
  landscapeLeft = 4,
  landscapeRight = 8,
  landscape = 12,
  allButUpsideDown = 13,
  all = 15,
};

// A controller that answers which orientations it supports.
class SupportsInterfaceOrientations {
 public:
  virtual ~SupportsInterfaceOrientations() = default;
  virtual UIInterfaceOrientationMask supportedInterfaceOrientations() const = 0;
};

// The controller's own answer, else the phone's default (all but upside down).
inline UIInterfaceOrientationMask supportedInterfaceOrientations(
    const UIViewController& controller) {
  if (const auto* answering = dynamic_cast<const SupportsInterfaceOrientations*>(&controller)) {
    return answering->supportedInterfaceOrientations();
  }
  return UIInterfaceOrientationMask::allButUpsideDown;
}

}  // namespace tz
