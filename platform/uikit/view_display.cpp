// What a view marks for redrawing in its window.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "uikit/animation.h"
#include "uikit/detail/view_transforms.h"
#include "uikit/layer.h"
#include "uikit/view.h"
#include "uikit/window.h"

namespace tz {
namespace {

using detail::transformToSuperview;
using detail::ViewValues;

// What the view and its shown subviews cover, in its bounds' coordinates.
Rect coveredArea(const UIView& view, ViewValues values = ViewValues::model) {
  const CALayer& layer = view.layer();
  Rect area = values == ViewValues::model ? view.bounds() : view.presentationBounds();
  if (layer.shadowOpacity > 0) {
    const double reach =
        std::max(0.0, layer.shadowRadius) * 1.5 +
        std::max(std::abs(layer.shadowOffset.width), std::abs(layer.shadowOffset.height)) + 1;
    area = area.insetBy(-reach, -reach);
  }
  if (layer.masksToBounds) return area;
  for (const auto& subview : view.subviews()) {
    if (!subview || subview->isHidden()) continue;
    const Rect inner = coveredArea(*subview, values);
    if (inner.isEmpty()) continue;
    const Rect moved = transformToSuperview(*subview, values).apply(inner);
    area = area.isEmpty() ? moved : area.unionWith(moved);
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
  if (movingPicture_) return;
  UIWindow* window = windowPointer();
  if (window == nullptr) return;
  const Rect area = coveredArea(*this);
  if (area.isEmpty() || !area.isFinite()) return;
  window->addDirtyRect(convertRectTo(area, nullptr));
}

namespace {

bool movesPlainly(const UIView& view) {
  return view.alpha() >= 1 && !view.isHidden() && view.transform().isIdentity() &&
         view.layer().transform.affine().isIdentity();
}

// Marks `view` where it overlaps `clip` (window coordinates), and where its
// moved picture went.
void markOverlay(UIView& view, UIWindow& window, const Rect& clip, const Point& by) {
  if (view.isHidden() || !(view.alpha() > 0)) return;
  const Rect covered = coveredArea(view);
  if (covered.isEmpty() || !covered.isFinite()) return;
  const Rect area = view.convertRectTo(covered, nullptr);
  if (!area.intersects(clip)) return;
  window.addDirtyRect(area.intersection(clip));
  window.addDirtyRect(area.offsetBy(by.x, by.y).intersection(clip));
}

// The rounded corners of a view that clips to them, in window coordinates:
// what lies there is not the moved picture.
std::vector<Rect> clippedCorners(const UIView& view) {
  const CALayer& layer = view.layer();
  if (!layer.masksToBounds || !(layer.cornerRadius > 0)) return {};
  const Rect b = view.bounds().standardized();
  const double r = std::min(layer.cornerRadius, std::min(b.width(), b.height()) / 2);
  if (!(r > 0)) return {};
  const std::pair<CACornerMask, Point> corners[] = {
      {CACornerMask::layerMinXMinYCorner(), {b.minX(), b.minY()}},
      {CACornerMask::layerMaxXMinYCorner(), {b.maxX() - r, b.minY()}},
      {CACornerMask::layerMinXMaxYCorner(), {b.minX(), b.maxY() - r}},
      {CACornerMask::layerMaxXMaxYCorner(), {b.maxX() - r, b.maxY() - r}},
  };
  std::vector<Rect> out;
  for (const auto& [corner, origin] : corners) {
    if (layer.maskedCorners.contains(corner)) {
      out.push_back(view.convertRectTo({origin, {r, r}}, nullptr));
    }
  }
  return out;
}

}  // namespace

void UIView::setBoundsOriginMovingPicture(const Point& origin) {
  movingPicture_ = true;
  try {
    setBounds({origin, bounds().size});
  } catch (...) {
    movingPicture_ = false;
    throw;
  }
  movingPicture_ = false;
}

void UIView::setNeedsDisplayForMovedContent(const Rect& clip, const Point& by, bool belowIsPlain,
                                            bool subviewsMove) {
  UIWindow* window = windowPointer();
  if (window == nullptr || clip.isEmpty() || !clip.isFinite()) return;
  bool plain = belowIsPlain || (backgroundColor() && backgroundColor()->alpha() >= 1);
  for (UIView* view = this; view && plain; view = view->superview().get()) {
    plain = movesPlainly(*view);
  }
  const Rect area = convertRectTo(clip, nullptr);
  if (!plain || !(area.size == clip.size)) {
    setNeedsDisplayInRect(clip);
    return;
  }
  window->addContentMove(area, by);
  // Rounded corners that clip the picture are drawn again where they are
  // and where the move carried them.
  for (const UIView* view = this; view; view = view->superview().get()) {
    for (const Rect& corner : clippedCorners(*view)) {
      window->addDirtyRect(corner.intersection(area));
      window->addDirtyRect(corner.offsetBy(by.x, by.y).intersection(area));
    }
  }
  // Views drawn after this one's own picture: its subviews, then what comes
  // after it and after each of its superviews.
  if (!subviewsMove) {
    for (const auto& subview : subviews()) {
      if (subview) markOverlay(*subview, *window, area, by);
    }
  }
  const UIView* inner = this;
  for (auto outer = superview(); outer; inner = outer.get(), outer = outer->superview()) {
    bool after = false;
    for (const auto& sibling : outer->subviews()) {
      if (after && sibling) markOverlay(*sibling, *window, area, by);
      if (sibling.get() == inner) after = true;
    }
  }
}

namespace {

// Where the view is drawn now, in its root's coordinates.
Rect presentedAreaInRoot(const UIView& view) {
  Rect area = coveredArea(view, ViewValues::presented);
  for (const UIView* current = &view; current->superview(); current = current->superview().get()) {
    area = transformToSuperview(*current, ViewValues::presented).apply(area);
  }
  return area;
}

bool isAnimating(const UIView& view) {
  return animation::isAnimating(static_cast<const LayoutItem*>(&view)) ||
         view.layer().isAnimating();
}

void collectAnimated(UIView& view, std::vector<std::pair<std::weak_ptr<UIView>, Rect>>& out) {
  if (view.isHidden() && view.superview()) return;
  if (isAnimating(view)) out.emplace_back(view.sharedView(), presentedAreaInRoot(view));
  for (const auto& subview : view.subviews()) {
    if (subview) collectAnimated(*subview, out);
  }
}

}  // namespace

bool UIWindow::markAnimatedViews() {
  // Where each view was drawn at the last frame, and where it is now (also
  // once it stopped, so that its last step is drawn).
  for (const auto& [weak, area] : animatedViews_) {
    addDirtyRect(area);
    auto view = weak.lock();
    if (view && view->windowPointer() == this) addDirtyRect(presentedAreaInRoot(*view));
  }
  std::vector<std::pair<std::weak_ptr<UIView>, Rect>> animating;
  if (animation::runningCount() > 0 || CALayer::runningAnimationCount() > 0) {
    collectAnimated(*this, animating);
  }
  for (const auto& [weak, area] : animating) addDirtyRect(area);
  animatedViews_ = std::move(animating);
  return !animatedViews_.empty();
}

std::vector<Rect> UIWindow::animatedAreas() const {
  std::vector<Rect> areas;
  for (const auto& entry : animatedViews_) areas.push_back(entry.second);
  return areas;
}

void UIWindow::addContentMove(const Rect& clip, const Point& by) {
  const Rect area = clip.intersection(bounds()).standardized();
  if (area.isEmpty()) return;
  if (!contentMoves_.empty() && contentMoves_.back().clip == area) {
    contentMoves_.back().by = contentMoves_.back().by.offsetBy(by.x, by.y);
    return;
  }
  contentMoves_.push_back({area, by});
}

std::vector<UIWindow::ContentMove> UIWindow::takeContentMoves() {
  return std::exchange(contentMoves_, {});
}

void UIWindow::addDirtyRect(const Rect& rect) {
  // A handful of separate areas is kept; beyond that they merge into one.
  constexpr std::size_t kMostAreas = 8;
  const Rect area = rect.intersection(bounds()).standardized();
  if (area.isEmpty()) return;
  // Overlapping areas merge where that adds little; a thin bar across a wide
  // strip stays apart.
  const auto size = [](const Rect& r) { return r.width() * r.height(); };
  for (Rect& existing : dirtyRects_) {
    if (existing.contains(area)) return;
    const Rect both = existing.unionWith(area);
    if (existing.intersects(area) && size(both) <= 1.25 * (size(existing) + size(area))) {
      existing = both;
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

namespace detail {

// From a view's bounds coordinates to its superview's.
AffineTransform transformToSuperview(const UIView& view, ViewValues values) {
  const bool model = values == ViewValues::model;
  const Rect b = model ? view.bounds() : view.presentationBounds();
  const Point c = model ? view.center() : view.presentationCenter();
  const AffineTransform own = model ? view.transform() : view.presentationTransform();
  const AffineTransform layer =
      model ? view.layer().transform.affine() : view.layer().presentationTransform().affine();
  return AffineTransform::translation(-b.midX(), -b.midY())
      .concatenating(own)
      .concatenating(layer)
      .concatenating(AffineTransform::translation(c.x, c.y));
}

}  // namespace detail

}  // namespace tz
