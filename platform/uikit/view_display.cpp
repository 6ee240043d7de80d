// What a view marks for redrawing in its window.

#include <algorithm>
#include <cmath>
#include <utility>

#include "uikit/view.h"
#include "uikit/window.h"

namespace tz {
namespace {

AffineTransform modelTransformToSuperview(const UIView& view) {
  const Rect b = view.bounds();
  const Point c = view.center();
  return AffineTransform::translation(-b.midX(), -b.midY())
      .concatenating(view.transform())
      .concatenating(view.layer().transform.affine())
      .concatenating(AffineTransform::translation(c.x, c.y));
}

// What the view and its visible subviews cover, in its bounds' coordinates.
Rect coveredArea(const UIView& view) {
  const CALayer& layer = view.layer();
  Rect area = view.bounds();
  if (layer.shadowOpacity > 0) {
    const double reach =
        std::max(0.0, layer.shadowRadius) * 1.5 +
        std::max(std::abs(layer.shadowOffset.width), std::abs(layer.shadowOffset.height)) + 1;
    area = area.insetBy(-reach, -reach);
  }
  if (layer.masksToBounds) return area;
  for (const auto& subview : view.subviews()) {
    if (!subview || subview->isHidden()) continue;
    const Rect inner = coveredArea(*subview);
    if (inner.isEmpty()) continue;
    area = area.isEmpty() ? modelTransformToSuperview(*subview).apply(inner)
                          : area.unionWith(modelTransformToSuperview(*subview).apply(inner));
  }
  return area;
}

}  // namespace

void UIView::draw(Canvas& canvas, const Rect& rect) {
  (void)canvas;
  (void)rect;
}

void UIView::setNeedsDisplay() { setNeedsDisplayInRect(bounds_); }

void UIView::setNeedsDisplayInRect(const Rect& rect) {
  UIWindow* window = windowPointer();
  if (window == nullptr || rect.isEmpty() || !rect.isFinite()) return;
  window->addDirtyRect(convertRectTo(rect, nullptr));
}

void UIView::displayChanged() {
  UIWindow* window = windowPointer();
  if (window == nullptr) return;
  const Rect area = coveredArea(*this);
  if (area.isEmpty() || !area.isFinite()) return;
  window->addDirtyRect(convertRectTo(area, nullptr));
}

void UIWindow::addDirtyRect(const Rect& rect) {
  // A handful of separate areas is kept; beyond that they merge into one.
  constexpr std::size_t kMostAreas = 8;
  const Rect area = rect.intersection(bounds()).standardized();
  if (area.isEmpty()) return;
  for (Rect& existing : dirtyRects_) {
    if (existing.intersects(area)) {
      existing = existing.unionWith(area);
      return;
    }
  }
  if (dirtyRects_.size() >= kMostAreas) {
    Rect all = area;
    for (const Rect& existing : dirtyRects_) all = all.unionWith(existing);
    dirtyRects_.assign(1, all);
    return;
  }
  dirtyRects_.push_back(area);
}

std::vector<Rect> UIWindow::takeDirtyRects() { return std::exchange(dirtyRects_, {}); }

}  // namespace tz
