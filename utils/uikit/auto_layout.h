#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "graphics/geometry.h"
#include "uikit/view.h"

namespace tz {

using Constraints = std::vector<std::shared_ptr<NSLayoutConstraint>>;

// Adds each view as a subview of `view`, in order.
void addSubviews(UIView& view, const std::vector<std::shared_ptr<UIView>>& subviews);

// What addAnchored ties a view to; only the given parts become constraints.
// `insets` and `offset` are added edge by edge.
struct Anchors {
  std::optional<NSLayoutYAxisAnchor> top;
  std::optional<NSLayoutYAxisAnchor> bottom;
  std::optional<NSLayoutXAxisAnchor> left;
  std::optional<NSLayoutXAxisAnchor> right;
  std::optional<NSLayoutDimension> width;
  std::optional<NSLayoutDimension> height;
  std::optional<double> widthConstant;
  std::optional<double> heightConstant;
  std::optional<NSLayoutXAxisAnchor> centerX;
  std::optional<NSLayoutYAxisAnchor> centerY;
  EdgeInsets insets;
  EdgeInsets offset;
};

// Moves the view into `superview` (autoresizing-mask translation off) and
// activates, in this order, top, left, bottom, right, width, height, width
// constant, height constant, centre X, centre Y for the anchors given.
// Returns the constraints made.
Constraints addAnchored(const std::shared_ptr<UIView>& view,
                        const std::shared_ptr<UIView>& superview, const Anchors& anchors);

// Moves the view into `superview` and pins its four edges to it, inset.
Constraints addPinned(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& superview,
                      const EdgeInsets& insets = {});

// Moves the view into `superview` and pins its four edges to `other`, inset.
Constraints addPinnedToView(const std::shared_ptr<UIView>& view,
                            const std::shared_ptr<UIView>& superview,
                            const std::shared_ptr<UIView>& other, const EdgeInsets& insets = {});

}  // namespace tz
