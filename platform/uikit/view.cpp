/*
 * Implements the view tree. Each view holds its subviews as shared pointers, in back-to-front
 * order, and has a superview link that the destructor clears in its children. A window is the root
 * of a tree whose isWindow is true. Geometry is stored as bounds, center and transform; frame and
 * all coordinate conversions are derived from them, and each setter records an animation and
 * updates the layer and LayoutEngine. Inherited state (traits, tint, window, safe area) is read by
 * walking up the superview chain and pushed down recursively. Layout is lazy: setNeedsLayout marks
 * a view and asks the window to schedule, and layoutIfNeeded runs passes until the engine reports
 * no change.
 */
#include "uikit/view.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dispatch/weak_guard.h"
#include "foundation/diagnostics.h"
#include "uikit/detail/view_engine_state.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/layout_engine.h"
#include "uikit/view_controller.h"
#include "uikit/window.h"

namespace tz {

namespace {

Point boundsCenter(const Rect& bounds) {
  return {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
}

// This view's point in its superview's coordinates.
Point toSuperview(const UIView& view, const Point& point) {
  // The transform is applied about the bounds centre and the result is placed at center. Bounds
  // (0,0,100,50), center (200,100) and identity map (10,10) to offset (−40,−15) and then to
  // (160,85).
  Point centre = boundsCenter(view.bounds());
  Point offset = view.transform().apply(Point{point.x - centre.x, point.y - centre.y});
  return {view.center().x + offset.x, view.center().y + offset.y};
}

Point fromSuperview(const UIView& view, const Point& point) {
  Point centre = boundsCenter(view.bounds());
  // Undoes toSuperview step by step in reverse order, using the inverted transform.
  Point local = view.transform().inverted().apply(
      Point{point.x - view.center().x, point.y - view.center().y});
  return {centre.x + local.x, centre.y + local.y};
}

}  // namespace

UIView::UIView(const Rect& frame) : layer_(std::make_shared<CALayer>()) {
  // The bounds origin always starts at zero; only the size comes from the frame.
  bounds_ = {0, 0, frame.size.width, frame.size.height};
  center_ = frame.center();
  layer_->setFrame(frame);
}

UIView::~UIView() {
  // The engine is told first, before the subviews lose their link to this view.
  LayoutEngine::viewDestroyed(this);
  // Surviving subviews become roots of their own trees.
  for (const auto& subview : subviews_) {
    subview->superview_.reset();
    LayoutEngine::superviewDidChange(subview.get());
  }
}

// Tree.

bool UIView::isDescendantOf(const UIView* view) const {
  if (view == nullptr) return false;
  for (auto ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
    if (ancestor.get() == view) return true;
  }
  return false;
}

UIWindow* UIView::windowPointer() const {
  const UIView* top = this;
  while (auto parent = top->superview()) top = parent.get();
  // Null when the tree's root is not a window, that is, when the view is outside any window.
  return top->isWindow() ? const_cast<UIWindow*>(static_cast<const UIWindow*>(top)) : nullptr;
}

std::shared_ptr<UIWindow> UIView::window() const {
  UIWindow* window = windowPointer();
  return window ? std::static_pointer_cast<UIWindow>(window->sharedView()) : nullptr;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
  insertSubviewAt(view, subviews_.size());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
  insertSubviewAt(view, index);
}

void UIView::insertSubviewAbove(const std::shared_ptr<UIView>& view, const UIView* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& subview) { return subview.get() == sibling; });
  // A missing sibling puts the view at the front. Example: [A,V,S] and V above S gives index 3,
  // which drops to 2 because V sits before S; after V is removed the list is [A,S], and inserting
  // at 2 gives [A,S,V].
  std::size_t index = it == subviews_.end() ? subviews_.size() : (it - subviews_.begin()) + 1;
  if (it != subviews_.end() && view.get() != sibling) {
    // Removing the view first may shift the sibling down by one.
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    if (own != subviews_.end() && own < it) --index;
  }
  insertSubviewAt(view, index);
}

void UIView::insertSubviewBelow(const std::shared_ptr<UIView>& view, const UIView* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& subview) { return subview.get() == sibling; });
  // A missing sibling sends the view to the back; as above, the index drops by one when the view
  // sits before the sibling.
  std::size_t index = it == subviews_.end() ? 0 : it - subviews_.begin();
  if (it != subviews_.end()) {
    auto own = std::find(subviews_.begin(), subviews_.end(), view);
    if (own != subviews_.end() && own < it) --index;
  }
  insertSubviewAt(view, index);
}

void UIView::insertSubviewAt(const std::shared_ptr<UIView>& view, std::size_t index) {
  if (!view) return;
  // Refuses to create a cycle in the tree.
  if (view.get() == this || isDescendantOf(view.get())) {
    reportMisuse("UIView", "refusing to add a view to itself or to one of its descendants");
    return;
  }
  // Re-inserting into the same superview only reorders, with no move notifications; the index is
  // clamped after the erase.
  if (view->superview().get() == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = it - subviews_.begin();
    subviews_.erase(it);
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + index, view);
    (void)from;
    view->displayChanged();
    return;
  }
  auto keep = view;  // the old superview may hold the last reference
  UIWindow* newWindow = windowPointer();
  // The window change is measured before detaching, while the view's root still gives its old
  // window.
  bool windowChanges = keep->windowPointer() != newWindow;
  keep->willMoveToSuperview(this);
  if (windowChanges) keep->notifyWindowMove(newWindow, false);
  // Detaching without notifications means the view gets one move to this superview instead of a
  // removal followed by an addition.
  if (keep->superview()) keep->detachFromSuperview(false);
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + index, keep);
  // The link is set before the engine, move and inherited-value callbacks run, so they all see the
  // new ancestors.
  keep->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
  LayoutEngine::superviewDidChange(keep.get());
  keep->setNeedsLayout();
  keep->didMoveToSuperview();
  didAddSubview(keep.get());
  keep->notifyInheritedChanges(false);
  if (windowChanges) keep->notifyWindowMove(newWindow, true);
  keep->displayChanged();
  setNeedsLayout();
}

void UIView::detachFromSuperview(bool notify) {
  auto parent = superview();
  if (!parent) return;
  // Holding a reference keeps the view alive while it is erased from the parent's list, which may
  // hold its last owner.
  auto keep = sharedView();
  UIWindow* oldWindow = windowPointer();
  displayChanged();
  if (notify) {
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowMove(nullptr, false);
  }
  // The parent and engine are told while the view is still in the list.
  parent->willRemoveSubview(this);
  LayoutEngine::superviewWillChange(this);
  auto& list = parent->subviews_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  superview_.reset();
  parent->setNeedsLayout();
  // Without notify (the insertSubviewAt path), these callbacks are left to the caller.
  if (notify) {
    LayoutEngine::superviewDidChange(this);
    didMoveToSuperview();
    notifyInheritedChanges(false);
    if (oldWindow) notifyWindowMove(nullptr, true);
  }
}

void UIView::notifyWindowMove(UIWindow* window, bool did) {
  auto keep = sharedView();
  if (!did) {
    willMoveToWindow(window);
  } else {
    didMoveToWindow();
    if (viewController_ != nullptr) {
      // The controller learns whether the new window exists and is shown.
      viewController_->rootViewWindowChanged(window != nullptr && !window->isHidden());
    }
  }
  // Iterates over a copy so callbacks that add or remove children cannot invalidate the loop.
  auto children = subviews_;
  for (const auto& child : children) child->notifyWindowMove(window, did);
}

void UIView::removeFromSuperview() { detachFromSuperview(true); }

// The end of subviews_ is the front: hitTest and the touch driver's search try the last subview
// first. An unknown view is ignored.
void UIView::bringSubviewToFront(const UIView* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& subview) { return subview.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.push_back(keep);
  keep->displayChanged();
}

void UIView::sendSubviewToBack(const UIView* view) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const auto& subview) { return subview.get() == view; });
  if (it == subviews_.end()) return;
  auto keep = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), keep);
  keep->displayChanged();
}

// Geometry.

Rect UIView::frame() const {
  const Size& size = bounds_.size;
  // With identity, the frame is the bounds size centred on center; the bounds origin never affects
  // the frame.
  if (transform_.isIdentity()) {
    return {center_.x - size.width / 2, center_.y - size.height / 2, size.width, size.height};
  }
  Rect local{-size.width / 2, -size.height / 2, size.width, size.height};
  // Otherwise it is the bounding box of the transformed bounds, centred at the origin and then
  // moved to center.
  return transform_.apply(local).offsetBy(center_.x, center_.y);
}

void UIView::recordAnimation(const char* key, AnimatableValue from, AnimatableValue to,
                             std::function<void(UIView&, const AnimatableValue&)> setter) {
  // Only records while an animation capture is open, and only when the view has a live shared
  // owner.
  if (!animation::isCapturing()) return;
  auto weak = weakOf(*this);
  if (weak.expired()) return;
  animation::record(weak, key, std::move(from), std::move(to),
                    guardWeak(weak, [setter](UIView& self, const AnimatableValue& value) {
                      setter(self, value);
                    }));
}

void UIView::setFrame(const Rect& frame) {
  // A null frame becomes zero. The bounds origin is kept; only the size and center change: frame
  // (10,20,100,50) gives size 100×50 and center (60,45).
  Rect standard = frame.isNull() ? Rect::zero() : frame;
  Rect bounds = bounds_;
  bounds.size = standard.size;
  setBounds(bounds);
  setCenter(standard.center());
}

void UIView::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  displayChanged();
  // Recorded before storing, so the animation's start value is the old bounds.
  recordAnimation("bounds", bounds_, bounds, [](UIView& view, const AnimatableValue& value) {
    view.setBounds(std::get<Rect>(value));
  });
  bool sizeChanged = !(bounds.size == bounds_.size);
  bounds_ = bounds;
  geometryChanged(sizeChanged);
  displayChanged();
  // Size changes are marked for layout in geometryChanged, so this line makes a change of origin
  // alone mark it too.
  if (!sizeChanged) setNeedsLayout();
}

void UIView::setCenter(const Point& center) {
  if (center == center_) return;
  displayChanged();
  recordAnimation("center", center_, center, [](UIView& view, const AnimatableValue& value) {
    view.setCenter(std::get<Point>(value));
  });
  center_ = center;
  geometryChanged(false);
  displayChanged();
}

void UIView::setTransform(const AffineTransform& transform) {
  if (transform == transform_) return;
  displayChanged();
  recordAnimation("transform", transform_, transform,
                  [](UIView& view, const AnimatableValue& value) {
                    view.setTransform(std::get<AffineTransform>(value));
                  });
  transform_ = transform;
  geometryChanged(false);
  displayChanged();
}

void UIView::geometryChanged(bool sizeChanged) {
  // The layer mirrors bounds and takes center as its position.
  layer_->bounds = bounds_;
  layer_->position = center_;
  if (sizeChanged) setNeedsLayout();
  LayoutEngine::geometryChanged(this);
}

Point UIView::convertPointTo(const Point& point, const UIView* view) const {
  Point inRoot = point;
  const UIView* top = this;
  for (const UIView* current = this; current != nullptr; current = current->superview().get()) {
    // Reaching `view` on the way up returns at once, so conversion to an ancestor needs no second
    // walk.
    if (current == view) return inRoot;
    if (current->superview()) inRoot = toSuperview(*current, inRoot);
    top = current;
  }
  // With no target, the point is returned in the coordinates of the tree's root, which is itself
  // never converted.
  if (view == nullptr) return inRoot;
  return view->convertPointFrom(inRoot, top);
}

Point UIView::convertPointFrom(const Point& point, const UIView* view) const {
  if (view != nullptr && view != this) {
    // Bring the point into the root's coordinates through `view`'s ancestors.
    Point inRoot = view->convertPointTo(point, nullptr);
    std::vector<const UIView*> chain;
    for (const UIView* current = this; current->superview(); current = current->superview().get()) {
      chain.push_back(current);
    }
    Point result = inRoot;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) result = fromSuperview(**it, result);
    return result;
  }
  // A null view means the point is taken in the root's coordinates.
  if (view == this) return point;
  std::vector<const UIView*> chain;
  for (const UIView* current = this; current->superview(); current = current->superview().get()) {
    chain.push_back(current);
  }
  Point result = point;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) result = fromSuperview(**it, result);
  return result;
}

Rect UIView::convertRectTo(const Rect& rect, const UIView* view) const {
  Point a = convertPointTo({rect.minX(), rect.minY()}, view);
  Point b = convertPointTo({rect.maxX(), rect.maxY()}, view);
  Point c = convertPointTo({rect.minX(), rect.maxY()}, view);
  Point d = convertPointTo({rect.maxX(), rect.minY()}, view);
  // The bounding box of the four converted corners, so under rotation the result encloses the
  // rectangle.
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect UIView::convertRectFrom(const Rect& rect, const UIView* view) const {
  Point a = convertPointFrom({rect.minX(), rect.minY()}, view);
  Point b = convertPointFrom({rect.maxX(), rect.maxY()}, view);
  Point c = convertPointFrom({rect.minX(), rect.maxY()}, view);
  Point d = convertPointFrom({rect.maxX(), rect.minY()}, view);
  double x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
  double y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
  return {x0, y0, x1 - x0, y1 - y0};
}

// Appearance.

void UIView::setAlpha(double alpha) {
  // NaN becomes 0 and the rest is clamped to 0…1, so 1.5 stores 1.
  alpha = std::clamp(std::isnan(alpha) ? 0.0 : alpha, 0.0, 1.0);
  if (alpha == alpha_) return;
  recordAnimation("alpha", alpha_, alpha, [](UIView& view, const AnimatableValue& value) {
    view.setAlpha(std::get<double>(value));
  });
  alpha_ = alpha;
  layer_->opacity = alpha_;
  displayChanged();
}

void UIView::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  layer_->isHidden = hidden;
  displayChanged();
  if (auto parent = superview()) parent->subviewHiddenDidChange(this);
}

void UIView::setBackgroundColor(std::optional<Color> color) {
  // Only a change between two static colours is animated; dynamic colours and setting or clearing
  // a colour take effect at once.
  if (color && backgroundColor_ && !color->isDynamic() && !backgroundColor_->isDynamic()) {
    recordAnimation("backgroundColor", *backgroundColor_, *color,
                    [](UIView& view, const AnimatableValue& value) {
                      view.setBackgroundColor(std::get<Color>(value));
                    });
  }
  backgroundColor_ = std::move(color);
  layer_->backgroundColor = backgroundColor_;
  displayChanged();
}

Color UIView::tintColor() const {
  // The nearest explicit tint on this view or an ancestor wins; with none, systemBlueColor.
  for (const UIView* view = this; view != nullptr; view = view->superview().get()) {
    if (view->tintColor_) return *view->tintColor_;
  }
  return systemBlueColor();
}

void UIView::setTintColor(std::optional<Color> color) {
  tintColor_ = std::move(color);
  // Children are visited too, and only those whose effective tint changed receive
  // tintColorDidChange.
  notifyInheritedChanges(false);
}

UITraitCollection UIView::traitCollection() const {
  UITraitCollection traits;
  const UIView* view = this;
  for (; view != nullptr; view = view->superview().get()) {
    // The nearest override on this view or an ancestor sets the style; with none, the root's own
    // trait collection supplies it.
    if (view->overrideStyle_ != UIUserInterfaceStyle::unspecified) {
      traits.userInterfaceStyle = view->overrideStyle_;
      break;
    }
    if (!view->superview()) {
      traits.userInterfaceStyle = view->rootTraitCollection().userInterfaceStyle;
      break;
    }
  }
  const UIView* top = this;
  while (auto parent = top->superview()) top = parent.get();
  // The display scale always comes from the root, whatever the overrides.
  traits.displayScale = top->rootTraitCollection().displayScale;
  return traits;
}

void UIView::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) {
  if (style == overrideStyle_) return;
  overrideStyle_ = style;
  notifyInheritedChanges(false);
}

Color UIView::resolvedColor(const Color& color) const {
  return color.resolved(traitCollection().userInterfaceStyle);
}

void UIView::refreshInheritedValues() { notifyInheritedChanges(false); }

void UIView::notifyInheritedChanges(bool force) {
  auto keep = sharedView();
  UITraitCollection traits = traitCollection();
  // `force` re-announces equal traits. The first announcement has no previous value, so it calls
  // traitCollectionDidChange without asking for redisplay.
  if (force || !announcedTraits_ || !(*announcedTraits_ == traits)) {
    std::optional<UITraitCollection> previous = announcedTraits_;
    announcedTraits_ = traits;
    if (previous) setNeedsDisplay();
    traitCollectionDidChange(previous);
    if (viewController_ != nullptr) viewController_->traitCollectionDidChange(previous);
  }
  Color tint = tintColor();
  // Tint is announced only when it changed; `force` does not apply to it.
  if (!announcedTint_ || !(*announcedTint_ == tint)) {
    announcedTint_ = tint;
    tintColorDidChange();
  }
  auto children = subviews_;
  for (const auto& child : children) child->notifyInheritedChanges(force);
}

// Touches.

bool UIView::pointInside(const Point& point, const UIEvent* event) {
  (void)event;
  return bounds_.contains(point);
}

std::shared_ptr<UIView> UIView::hitTest(const Point& point, const UIEvent* event) {
  // A hidden, non-interactive or nearly transparent view hides its whole subtree from touches.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // A point outside this view's bounds never reaches its subviews, even ones drawn outside it.
  if (!pointInside(point, event)) return nullptr;
  auto children = subviews_;
  // The front-most subview is tried first, with the point converted into that child's coordinates.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Point local = fromSuperview(**it, point);
    if (auto hit = (*it)->hitTest(local, event)) return hit;
  }
  return sharedView();
}

void UIView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
  // Unhandled touches are passed up the superview chain.
  if (auto parent = superview()) parent->touchesBegan(touches, event);
}
void UIView::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
  if (auto parent = superview()) parent->touchesMoved(touches, event);
}
void UIView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
  if (auto parent = superview()) parent->touchesEnded(touches, event);
}
void UIView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
  if (auto parent = superview()) parent->touchesCancelled(touches, event);
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time, so it is taken off its old view first.
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
  recognizer->view_ = sharedView();
  gestureRecognizers_.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [&](const auto& held) { return held.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  (*it)->view_.reset();
  gestureRecognizers_.erase(it);
}

// Layout.

void UIView::setNeedsLayout() {
  needsLayout_ = true;
  // Outside a window only the flag is set; it is acted on at the next layout pass that reaches
  // this view.
  if (UIWindow* window = windowPointer()) window->scheduleLayout();
}

void UIView::layoutIfNeeded() {
  auto keep = sharedView();
  // Layout can change constraints (intrinsic sizes, safe areas, frames of
  // views that drive constraints); repeat until a pass changes nothing.
  for (int pass = 0; pass < 10; ++pass) {
    std::uint64_t before = LayoutEngine::changeCount();
    layoutPass();
    if (LayoutEngine::changeCount() == before) break;
  }
  if (isWindow()) static_cast<UIWindow*>(this)->layoutDidFinish();
}

void UIView::layoutPass() {
  updateSafeArea();
  auto engine = LayoutEngine::of(*this);
  // A change in the engine's generation forces a layout even when needsLayout_ is clear.
  bool engineMoved = engine && laidOutGeneration_ != engine->generation();
  if (needsLayout_ || engineMoved) {
    needsLayout_ = false;
    if (engine) laidOutGeneration_ = engine->generation();
    UIViewController* controller = viewController_;
    if (controller != nullptr) controller->viewWillLayoutSubviews();
    layoutSubviews();
    // viewDidLayoutSubviews is skipped if layout detached the controller or replaced it.
    if (controller != nullptr && viewController_ == controller) controller->viewDidLayoutSubviews();
  }
  auto children = subviews_;
  for (const auto& child : children) child->layoutPass();
}

void UIView::layoutSubviews() {
  auto engine = LayoutEngine::of(*this);
  if (!engine) return;
  engine->updateIfNeeded();
  auto& own = layoutVariables();
  for (const auto& child : subviews_) {
    // Children that translate their autoresizing mask, or take no part in the engine, keep their
    // frames.
    if (child->translatesMask_ || !LayoutEngine::participates(child.get())) continue;
    auto& vars = child->layoutVariables();
    double width = std::max(0.0, vars.width.value());
    double height = std::max(0.0, vars.height.value());
    // Positions are relative to this view's own solved minX and minY, shifted by its bounds
    // origin. Own minX 100, child minX 130, width 40 and origin 0 give center x 30 + 20 = 50.
    Point centre{vars.minX.value() - own.minX.value() + bounds_.origin.x + width / 2,
                 vars.minY.value() - own.minY.value() + bounds_.origin.y + height / 2};
    Rect bounds = child->bounds_;
    bounds.size = {width, height};
    child->setBounds(bounds);
    child->setCenter(centre);
  }
}

void UIView::updateSafeArea() {
  EdgeInsets insets;
  auto parent = superview();
  if (!parent) {
    insets = rootSafeAreaInsets();
  } else {
    EdgeInsets outer = parent->safeAreaInsets_;
    Rect f = frame();
    Rect b = parent->bounds_;
    // The parent's inset minus the gap between this frame edge and the parent's bounds edge, never
    // below 0: a parent top inset of 44 and a frame 20 below the top give 24.
    insets.top = std::max(0.0, outer.top - (f.minY() - b.minY()));
    insets.left = std::max(0.0, outer.left - (f.minX() - b.minX()));
    insets.bottom = std::max(0.0, outer.bottom - (b.maxY() - f.maxY()));
    insets.right = std::max(0.0, outer.right - (b.maxX() - f.maxX()));
  }
  if (viewController_ != nullptr) {
    EdgeInsets extra = viewController_->totalExtraSafeAreaInsets();
    insets.top += extra.top;
    insets.left += extra.left;
    insets.bottom += extra.bottom;
    insets.right += extra.right;
  }
  // Stopping when nothing changed keeps the notifications, and the layout passes that trigger
  // them, from repeating.
  if (insets == safeAreaInsets_) return;
  safeAreaInsets_ = insets;
  LayoutEngine::guideInsetsChanged(this);
  setNeedsLayout();
  safeAreaInsetsDidChange();
}

Size UIView::sizeThatFits(const Size& size) const {
  (void)size;
  // The base view reports its current size, so sizeToFit keeps the size unless a subclass
  // overrides this.
  return bounds_.size;
}

void UIView::sizeToFit() {
  Rect f = frame();
  // setFrame keeps the frame's origin while the size changes.
  f.size = sizeThatFits(bounds_.size);
  setFrame(f);
}

void UIView::invalidateIntrinsicContentSize() {
  LayoutEngine::intrinsicSizeChanged(this);
  if (auto parent = superview()) parent->setNeedsLayout();
}

Size UIView::systemLayoutSizeFitting(const Size& targetSize, UILayoutPriority horizontalPriority,
                                     UILayoutPriority verticalPriority) {
  // Adds equality constraints for the target size, solves, reads the result, then removes them and
  // solves again, so the solver ends as it started.
  LayoutEngine::ensureParticipating(this);
  auto engine = LayoutEngine::of(*this);
  auto& vars = layoutVariables();
  auto& solver = engine->solver();
  // A required target that contradicts the view's own required constraints
  // is asked for at the strongest optional priority instead.
  auto addTarget = [&solver](const layout::Variable& variable, double target,
                             UILayoutPriority priority) {
    auto constraint = layout::withPriority(variable == target, priority);
    try {
      solver.addConstraint(constraint);
    } catch (const Error&) {
      // If adding at the requested priority throws, the target is retried just below required; a
      // second failure propagates.
      constraint = layout::withPriority(variable == target, layout::kRequired - 1);
      solver.addConstraint(constraint);
    }
    return constraint;
  };
  auto width = addTarget(vars.width, targetSize.width, horizontalPriority);
  std::optional<layout::Constraint> height;
  try {
    height = addTarget(vars.height, targetSize.height, verticalPriority);
  } catch (...) {
    // If height cannot be added, the width constraint is removed before the error propagates.
    solver.removeConstraint(width);
    throw;
  }
  solver.updateVariables();
  Size result{vars.width.value(), vars.height.value()};
  solver.removeConstraint(width);
  solver.removeConstraint(*height);
  solver.updateVariables();
  return result;
}

UILayoutPriority UIView::contentHuggingPriority(UILayoutConstraintAxis axis) const {
  // Slot 0 holds horizontal, slot 1 vertical.
  return hugging_[axis == UILayoutConstraintAxis::horizontal ? 0 : 1];
}

void UIView::setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis) {
  hugging_[axis == UILayoutConstraintAxis::horizontal ? 0 : 1] = priority;
  LayoutEngine::intrinsicSizeChanged(this);
}

UILayoutPriority UIView::contentCompressionResistancePriority(UILayoutConstraintAxis axis) const {
  return compression_[axis == UILayoutConstraintAxis::horizontal ? 0 : 1];
}

void UIView::setContentCompressionResistancePriority(UILayoutPriority priority,
                                                     UILayoutConstraintAxis axis) {
  compression_[axis == UILayoutConstraintAxis::horizontal ? 0 : 1] = priority;
  LayoutEngine::intrinsicSizeChanged(this);
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
  if (translates == translatesMask_) return;
  translatesMask_ = translates;
  LayoutEngine::translatesChanged(this);
}

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
  // Only toggles activation; the view it is called on plays no part here.
  if (constraint) constraint->setActive(true);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& constraint) {
  if (constraint) constraint->setActive(false);
}

std::shared_ptr<UILayoutGuide> UIView::safeAreaLayoutGuide() {
  // Created on first request; later calls return the same guide.
  if (!safeAreaGuide_) {
    safeAreaGuide_ = std::make_shared<UILayoutGuide>(UILayoutGuide::Kind::safeArea);
    safeAreaGuide_->owningView_ = sharedView();
    safeAreaGuide_->identifier = "safeAreaLayoutGuide";
  }
  return safeAreaGuide_;
}

std::shared_ptr<UILayoutGuide> UIView::layoutMarginsGuide() {
  if (!marginsGuide_) {
    marginsGuide_ = std::make_shared<UILayoutGuide>(UILayoutGuide::Kind::layoutMargins);
    marginsGuide_->owningView_ = sharedView();
    marginsGuide_->identifier = "layoutMarginsGuide";
  }
  return marginsGuide_;
}

void UIView::setLayoutMargins(const EdgeInsets& margins) {
  layoutMargins_ = margins;
  LayoutEngine::guideInsetsChanged(this);
  setNeedsLayout();
}

void UIView::setInsetsLayoutMarginsFromSafeArea(bool insets) {
  insetsMarginsFromSafeArea_ = insets;
  LayoutEngine::guideInsetsChanged(this);
  setNeedsLayout();
}

EdgeInsets UIView::effectiveLayoutMargins() const {
  if (!insetsMarginsFromSafeArea_) return layoutMargins_;
  // Each edge is the margin plus the safe-area inset: a margin of 8 under a safe top of 44 gives
  // 52.
  return {layoutMargins_.top + safeAreaInsets_.top, layoutMargins_.left + safeAreaInsets_.left,
          layoutMargins_.bottom + safeAreaInsets_.bottom,
          layoutMargins_.right + safeAreaInsets_.right};
}

void UIView::addLayoutGuide(const std::shared_ptr<UILayoutGuide>& guide) {
  // Only custom guides are accepted; safe-area and margins guides come only from their accessors.
  if (!guide || guide->kind() != UILayoutGuide::Kind::custom) return;
  if (auto owner = guide->owningView()) owner->removeLayoutGuide(guide.get());
  guide->owningView_ = sharedView();
  guides_.push_back(guide);
}

void UIView::removeLayoutGuide(const UILayoutGuide* guide) {
  auto it = std::find_if(guides_.begin(), guides_.end(),
                         [&](const auto& held) { return held.get() == guide; });
  if (it == guides_.end()) return;
  auto keep = *it;
  // Constraints held by this view or any ancestor that refer to the guide are deactivated before
  // it is released.
  for (UIView* view = this; view != nullptr; view = view->superview().get()) {
    auto held = view->constraints_;
    for (const auto& constraint : held) {
      if (constraint->firstItem() == keep || constraint->secondItem() == keep) {
        constraint->setActive(false);
      }
    }
  }
  guides_.erase(it);
  keep->owningView_.reset();
}

// Keyboard focus.

bool UIView::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto window = this->window();
  if (!window) return false;
  // Any current responder must resign first; if it refuses, this view does not take over.
  auto current = window->firstResponder_.lock();
  // Already first responder: true, without calling didBecomeFirstResponder again.
  if (current.get() == this) return true;
  if (current && !current->resignFirstResponder()) return false;
  window->firstResponder_ = sharedView();
  didBecomeFirstResponder();
  return true;
}

bool UIView::resignFirstResponder() {
  auto window = this->window();
  // Reports success even when this view was not the first responder.
  if (!window || window->firstResponder_.lock().get() != this) return true;
  window->firstResponder_.reset();
  didResignFirstResponder();
  return true;
}

bool UIView::isFirstResponder() const {
  auto window = this->window();
  return window && window->firstResponder_.lock().get() == this;
}

}  // namespace tz
