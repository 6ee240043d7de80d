#include "uikit/sheet_presentation_controller.h"

#include <algorithm>

namespace tz {

using Identifier = UISheetPresentationController::Detent::Identifier;

Identifier UISheetPresentationController::currentDetent() const {
  auto listed = [this](Identifier identifier) {
    return std::any_of(detents.begin(), detents.end(),
                       [identifier](const Detent& d) { return d.identifier() == identifier; });
  };
  if (selectedDetentIdentifier && listed(*selectedDetentIdentifier)) {
    return *selectedDetentIdentifier;
  }
  return listed(Identifier::medium) ? Identifier::medium : Identifier::large;
}

Rect UISheetPresentationController::frameInContainer(const Rect& bounds,
                                                     double topSafeAreaInset) const {
  const double width = bounds.size.width;
  const double height = bounds.size.height;
  double top = topSafeAreaInset + kLargeTopGap;
  if (currentDetent() == Identifier::medium) top = std::max(top, height / 2);
  top = std::min(top, height);
  return {bounds.origin.x, bounds.origin.y + top, width, height - top};
}

}  // namespace tz
