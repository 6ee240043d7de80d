/*
 * Computes a CALayer's frame from its centre position and bounds size, builds outlines with only
 * the masked corners rounded, and keeps the sublayer tree. In that tree a parent holds its
 * children through shared pointers and each child points back weakly.
 */
#include "uikit/layer.h"

#include <algorithm>
#include <cmath>

#include "dispatch/weak_guard.h"
#include "uikit/bezier_path.h"

namespace tz {

Rect CALayer::frame() const {
  // Example: position (50, 40) and size 20 by 10 give the frame (40, 35, 20, 10).
  return {position.x - bounds.size.width / 2, position.y - bounds.size.height / 2,
          bounds.size.width, bounds.size.height};
}

void CALayer::setFrame(const Rect& frame) {
  bounds.size = frame.size;
  position = frame.center();
}

Path CALayer::cornerPath(const Rect& rect, double radius) const {
  if (maskedCorners.contains(CACornerMask::all()) || !(radius > 0) || rect.isNull()) {
    return Path::roundedRect(rect, radius);
  }
  const Rect r = rect.standardized();
  const double side = std::min(r.width(), r.height()) / 2;
  // Example: a 100 by 40 rect with radius 30 rounds by 20, and an infinite radius rounds by
  // nothing.
  const double clamped = std::isfinite(radius) ? std::min(radius, side) : 0;
  // The corner bits are laid out as the rectangle corners' are.
  const UIRectCorner corners{maskedCorners.intersection(CACornerMask::all()).bits};
  return roundedRectPath(r, corners, {clamped, clamped});
}

void CALayer::addTransition(Transition transition) {
  if (!transition.key.empty()) {
    transitions_.erase(
        std::remove_if(transitions_.begin(), transitions_.end(),
                       [&](const Transition& existing) { return existing.key == transition.key; }),
        transitions_.end());
  }
  transitions_.push_back(std::move(transition));
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) {
  if (!layer || layer.get() == this) return;
  // Detaching first keeps a layer in one list only; re-adding it to the same parent moves it to
  // the end.
  layer->removeFromSuperlayer();
  sublayers_.push_back(layer);
  layer->superlayer_ = weakOf(*this);
}

void CALayer::removeFromSuperlayer() {
  auto parent = superlayer_.lock();
  superlayer_.reset();
  if (!parent) return;
  auto& list = parent->sublayers_;
  // The layer is erased by pointer identity. A listed sublayer is owned by a shared pointer, so
  // shared_from_this finds it.
  list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
}

}  // namespace tz
