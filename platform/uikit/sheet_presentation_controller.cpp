/*
 * Works out where a sheet rests in its container. Each detent resolves to a height capped at the
 * large height, which is the container height minus the top safe inset and kLargeTopGap.
 * stopsInContainer turns those heights into sheet top edges, sorted highest sheet first.
 * currentDetent keeps the selected identifier when it is listed and otherwise takes the lowest
 * sheet. frameInContainer places the sheet at that detent's top edge.
 */
#include "uikit/sheet_presentation_controller.h"

#include <algorithm>

namespace tz {

using Detent = UISheetPresentationController::Detent;
using Identifier = Detent::Identifier;

namespace {

// The container height custom detents are compared at without a container.
constexpr double kNominalMaximum = 1000;

// Example: height 800 with a safe inset of 47 gives 743; it is never negative.
double largeHeight(const Rect& bounds, double topSafeAreaInset) {
  return std::max(
      0.0, bounds.size.height - topSafeAreaInset - UISheetPresentationController::kLargeTopGap);
}

}  // namespace

double Detent::resolvedHeight(const ResolutionContext& context) const {
  const double maximum = std::max(0.0, context.maximumDetentValue);
  // A resolver answer of 900 against a maximum of 743 becomes 743.
  if (resolver_) return std::clamp(resolver_(context), 0.0, maximum);
  if (identifier_ == Identifier::medium) return std::min(context.containerHeight / 2, maximum);
  // Large, and any detent without a resolver, takes the full large height.
  return maximum;
}

std::vector<Detent> UISheetPresentationController::effectiveDetents() const {
  return detents.empty() ? std::vector<Detent>{Detent::large()} : detents;
}

Identifier UISheetPresentationController::currentDetent() const {
  return currentDetent(kNominalMaximum);
}

Identifier UISheetPresentationController::currentDetent(double maximumDetentValue) const {
  auto list = effectiveDetents();
  if (selectedDetentIdentifier) {
    for (const auto& detent : list) {
      if (detent.identifier() == *selectedDetentIdentifier) return *selectedDetentIdentifier;
    }
  }
  // The smallest: the one whose sheet top is lowest.
  Rect box{0, 0, 0, maximumDetentValue + kLargeTopGap};
  // The box is made exactly gap-taller than the maximum, so largeHeight with no inset yields that
  // maximum. The last stop after sorting has the greatest top, which is the smallest sheet.
  return stopsInContainer(box, 0).back().identifier;
}

std::vector<UISheetPresentationController::Stop> UISheetPresentationController::stopsInContainer(
    const Rect& bounds, double topSafeAreaInset) const {
  const double height = bounds.size.height;
  const double maximum = largeHeight(bounds, topSafeAreaInset);
  std::vector<Stop> stops;
  for (const auto& detent : effectiveDetents()) {
    // Top edge is the container height minus the sheet height: 800 - 400 gives 400.
    stops.push_back({detent.identifier(), height - detent.resolvedHeight({maximum, height})});
  }
  // Highest sheet first; equal heights keep the listed order.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.top < b.top; });
  return stops;
}

Rect UISheetPresentationController::frameInContainer(const Rect& bounds,
                                                     double topSafeAreaInset) const {
  const double maximum = largeHeight(bounds, topSafeAreaInset);
  // Resolves the shown detent with this container's large height, so custom detents are compared
  // at their real size.
  Identifier shown = currentDetent(maximum);
  double top = bounds.size.height;
  for (const auto& stop : stopsInContainer(bounds, topSafeAreaInset)) {
    if (stop.identifier == shown) {
      top = stop.top;
      break;
    }
  }
  // The frame runs from the stop down to the container's bottom at full width.
  return {bounds.origin.x, bounds.origin.y + top, bounds.size.width, bounds.size.height - top};
}

}  // namespace tz
