/*
 * Scrolls content by treating the content offset as the bounds origin, moved by touch drags, wheel
 * events and clocked motions. A DragRecognizer pan drives handlePan. On release, endDragging asks
 * restingTarget where the content should stop, lets the delegate change that target, then clamps
 * it and either jumps there or starts a Motion. tick() advances that Motion on the main queue
 * until finishMotion ends it. Wheel streams move the offset directly and, once idle, end through
 * the same endDragging path. Every offset change in this file goes through moveContent, which also
 * updates the indicators and tells the delegate.
 */
#include "uikit/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "dispatch/weak_guard.h"

namespace tz {

namespace {

// One tick per 1/60 second, about 16.7 ms.
constexpr double kTickInterval = 1.0 / 60;
// Seconds that an animated setContentOffset takes.
constexpr double kAnimationDuration = 0.3;
// Closer than this to its target, a motion ends on it.
constexpr double kRestDistance = 0.5;
// Points per millisecond a paging flick needs to turn the page.
constexpr double kPageFlickVelocity = 0.2;

// How far content dragged `overshoot` points past an edge actually moves.
double rubberBand(double overshoot, double dimension) {
  if (dimension <= 0) return 0;
  constexpr double kResistance = 0.55;
  // Example: an overshoot of 200 on 400 gives 200 × 0.55 / 400 = 0.275, then 1 − 1/1.275 ≈ 0.216,
  // so about 86 points.
  return (1 - 1 / (overshoot * kResistance / dimension + 1)) * dimension;
}

double easeInOut(double progress) {
  // A quadratic ease: 0.25 gives 0.125 and 0.75 gives 0.875, and both halves meet at 0.5.
  return progress < 0.5 ? 2 * progress * progress : 1 - std::pow(-2 * progress + 2, 2) / 2;
}

bool near(const Point& a, const Point& b) {
  return std::fabs(a.x - b.x) < kRestDistance && std::fabs(a.y - b.y) < kRestDistance;
}

}  // namespace

// The scroll view's pan: it stops a gliding content when a finger lands and
// fails for a stroke along an axis the view cannot scroll, so an enclosing
// scroll view gets it.
class UIScrollView::DragRecognizer : public UIPanGestureRecognizer {
 public:
  // The owner is held weakly because the view owns this recognizer.
  explicit DragRecognizer(std::weak_ptr<LayoutItem> owner) : owner_(std::move(owner)) {}

  void touchesBegan(const UITouchSet& touches, const UIEvent& event) override {
    start_ = touches.front()->locationInWindow();
    UIPanGestureRecognizer::touchesBegan(touches, event);
    // touchDown marks tracking and stops any gliding motion, which reports the end of a
    // deceleration to the delegate.
    if (auto view = owner()) view->touchDown();
  }

  void touchesMoved(const UITouchSet& touches, const UIEvent& event) override {
    if (state() == UIGestureRecognizerState::possible) {
      Point location = touches.front()->locationInWindow();
      Point moved{location.x - start_.x, location.y - start_.y};
      auto view = owner();
      // Once the finger has moved at least minimumMovement, a stroke along an axis the view cannot
      // scroll fails the recognizer before the base class sees it. Example: for a view that
      // scrolls only vertically, a move of (12, 3) is mostly horizontal, so the recognizer fails.
      if (view && std::hypot(moved.x, moved.y) >= minimumMovement && !view->acceptsPan(moved)) {
        setState(UIGestureRecognizerState::failed);
        return;
      }
    }
    UIPanGestureRecognizer::touchesMoved(touches, event);
  }

  void touchesEnded(const UITouchSet& touches, const UIEvent& event) override {
    if (auto view = owner()) view->tracking_ = false;
    UIPanGestureRecognizer::touchesEnded(touches, event);
  }

  void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override {
    if (auto view = owner()) view->tracking_ = false;
    UIPanGestureRecognizer::touchesCancelled(touches, event);
  }

  // A failed pan hears no more of its touch; the finger is gone by now.
  void reset() override {
    if (auto view = owner()) view->tracking_ = false;
    UIPanGestureRecognizer::reset();
  }

 private:
  std::shared_ptr<UIScrollView> owner() const {
    // The owner is always the UIScrollView that installPanIfNeeded passed in.
    return std::static_pointer_cast<UIScrollView>(owner_.lock());
  }
  std::weak_ptr<LayoutItem> owner_;
  Point start_;
};

// Clipping hides content outside the offset window and allows moveContent to shift the drawn
// picture.
UIScrollView::UIScrollView(const Rect& frame) : UIView(frame) { setClipsToBounds(true); }

// Pending ticks, wheel-settle work and indicator hiding must not run after the view is destroyed.
UIScrollView::~UIScrollView() {
  tickWork_.cancel();
  wheelSettleWork_.cancel();
  hideIndicatorsWork_.cancel();
}

// Offsets and insets.

void UIScrollView::setContentSize(const Size& size) {
  // An unchanged size skips the layout pass.
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsLayout();
}

void UIScrollView::setContentInset(const EdgeInsets& insets) {
  if (insets == contentInset_) return;
  contentInset_ = insets;
  updateAdjustedInset();
}

void UIScrollView::setContentInsetAdjustmentBehavior(
    UIScrollViewContentInsetAdjustmentBehavior behavior) {
  adjustmentBehavior_ = behavior;
  updateAdjustedInset();
}

// Returns the content inset with the safe area added on some axes. With never, nothing is added.
// With scrollableAxes, the safe area is added only on axes whose stored content overflows the
// bounds or that always bounce. With automatic or always, it is added on both axes. Example:
// content 390×2000 in 390×844 with a safe area of 47/34 under scrollableAxes gains 47 on top and
// 34 at the bottom, but nothing at the sides.
EdgeInsets UIScrollView::adjustedContentInset() const {
  EdgeInsets insets = contentInset_;
  EdgeInsets safe = safeAreaInsets();
  bool horizontal = true;
  bool vertical = true;
  switch (adjustmentBehavior_) {
    case UIScrollViewContentInsetAdjustmentBehavior::never:
      return insets;
    case UIScrollViewContentInsetAdjustmentBehavior::scrollableAxes:
      // The stored size: a computed one may depend on these insets.
      horizontal = contentSize_.width > bounds().size.width || alwaysBounceHorizontal;
      vertical = contentSize_.height > bounds().size.height || alwaysBounceVertical;
      break;
    case UIScrollViewContentInsetAdjustmentBehavior::automatic:
    case UIScrollViewContentInsetAdjustmentBehavior::always:
      break;
  }
  if (horizontal) {
    insets.left += safe.left;
    insets.right += safe.right;
  }
  if (vertical) {
    insets.top += safe.top;
    insets.bottom += safe.bottom;
  }
  return insets;
}

// Content resting at the leading edge stays there when the insets change.
void UIScrollView::updateAdjustedInset() {
  EdgeInsets adjusted = adjustedContentInset();
  if (adjusted == lastAdjustedInset_) return;
  Point offset = contentOffset();
  Point next = offset;
  // An offset exactly at the old minimum means the content rested at the leading edge, so it moves
  // to the new minimum. Example: old top inset 0 and offset 0, new top inset 47, so the offset
  // becomes −47.
  if (offset.x == -lastAdjustedInset_.left) next.x = -adjusted.left;
  if (offset.y == -lastAdjustedInset_.top) next.y = -adjusted.top;
  lastAdjustedInset_ = adjusted;
  moveContent(next);
  // The hook runs after the content has moved to the new edge.
  adjustedContentInsetDidChange();
  setNeedsLayout();
}

void UIScrollView::safeAreaInsetsDidChange() { updateAdjustedInset(); }

Point UIScrollView::minimumContentOffset() const {
  EdgeInsets insets = adjustedContentInset();
  // Negative insets let the inset area show above and left of the content; a top inset of 47 gives
  // −47.
  return {-insets.left, -insets.top};
}

Point UIScrollView::maximumContentOffset() const {
  EdgeInsets insets = adjustedContentInset();
  Point minimum = minimumContentOffset();
  Size content = contentSize();
  Size size = bounds().size;
  // Example: content height 2000, bottom inset 34, bounds 844 gives a maximum of 1190. With
  // content height 500 the result is max(−47, −310) = −47, so nothing scrolls.
  return {std::max(minimum.x, content.width + insets.right - size.width),
          std::max(minimum.y, content.height + insets.bottom - size.height)};
}

bool UIScrollView::scrollsHorizontally() const {
  // alwaysBounceHorizontal makes the axis count as scrollable even when the content fits.
  return maximumContentOffset().x > minimumContentOffset().x || alwaysBounceHorizontal;
}

bool UIScrollView::scrollsVertically() const {
  return maximumContentOffset().y > minimumContentOffset().y || alwaysBounceVertical;
}

Point UIScrollView::clampedOffset(const Point& offset) const {
  Point minimum = minimumContentOffset();
  Point maximum = maximumContentOffset();
  Point result = offset;
  // Only scrollable axes are clamped; others pass through unchanged.
  if (scrollsHorizontally()) result.x = std::clamp(offset.x, minimum.x, maximum.x);
  if (scrollsVertically()) result.y = std::clamp(offset.y, minimum.y, maximum.y);
  return result;
}

void UIScrollView::moveContent(const Point& offset) {
  const Point before = contentOffset();
  // An unchanged offset neither redraws nor calls the delegate.
  if (offset == before) return;
  // A clipping scroll view over its own opaque colour shows the same picture
  // moved: the window may shift it instead of drawing it again.
  const bool opaque = backgroundColor() && backgroundColor()->alpha() >= 1;
  if (clipsToBounds() && opaque && window()) {
    setBoundsOriginMovingPicture(offset);
    // The picture moves by the old offset minus the new one: scrolling from y 100 to 130 shifts it
    // by −30.
    setNeedsDisplayForMovedContent(bounds(), {before.x - offset.x, before.y - offset.y}, true,
                                   /*subviewsMove=*/true);
  } else {
    setBounds({offset, bounds().size});
  }
  updateIndicators();
  if (auto watcher = currentDelegate()) watcher->scrollViewDidScroll(*this);
}

void UIScrollView::setContentOffset(const Point& offset) {
  // A direct set cancels any running motion without telling the delegate.
  stopMotion(false);
  moveContent(offset);
}

void UIScrollView::setContentOffset(const Point& offset, bool animated) {
  if (!animated) {
    setContentOffset(offset);
    return;
  }
  stopMotion(false);
  // The current motion is stopped even when the target equals the present offset, which then
  // starts nothing.
  if (offset == contentOffset()) return;
  showIndicators();
  startMotion(offset, false, 0, kAnimationDuration);
}

void UIScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
  EdgeInsets insets = adjustedContentInset();
  Point offset = contentOffset();
  Size visible{bounds().size.width - insets.horizontal(), bounds().size.height - insets.vertical()};
  // Per axis, the visible window starts at origin + lead. A rect longer than the window, or
  // starting before it, is aligned to the window's start; one ending past the window is aligned to
  // its end; otherwise the offset stays. Example: offset 0, top inset 47, visible 763, rect
  // 900–950 gives 950 − 763 − 47 = 140.
  auto axis = [](double origin, double lead, double length, double low, double high) {
    double start = origin + lead;
    if (high - low > length || low < start) return low - lead;
    if (high > start + length) return high - length - lead;
    return origin;
  };
  Point target{axis(offset.x, insets.left, visible.width, rect.minX(), rect.maxX()),
               axis(offset.y, insets.top, visible.height, rect.minY(), rect.maxY())};
  setContentOffset(clampedOffset(target), animated);
}

void UIScrollView::layoutSubviews() {
  UIView::layoutSubviews();
  // New bounds or content size may change which axes scroll, and so the adjusted inset.
  updateAdjustedInset();
  updateIndicators();
}

// Dragging.

void UIScrollView::didMoveToSuperview() { installPanIfNeeded(); }

// The recognizer is created once, and only when the view has a shared owner. Otherwise the method
// returns and a later call, from didMoveToSuperview or panGestureRecognizer(), tries again.
void UIScrollView::installPanIfNeeded() {
  if (pan_) return;
  auto weak = weakOf(*this);
  if (weak.expired()) return;
  pan_ = std::make_shared<DragRecognizer>(weak);
  pan_->name = "scroll-view-pan";
  // setScrollEnabled may have run before the pan existed, so its value is copied here.
  pan_->setEnabled(scrollEnabled_);
  // Through guardWeak, the target does nothing once the view is gone, and it does not keep the
  // view alive.
  pan_->addTarget(guardWeak(weak, [](UIScrollView& self, UIGestureRecognizer& recognizer) {
    self.handlePan(static_cast<UIPanGestureRecognizer&>(recognizer));
  }));
  addGestureRecognizer(pan_);
}

// Returns null while the view has no shared owner.
std::shared_ptr<UIPanGestureRecognizer> UIScrollView::panGestureRecognizer() {
  installPanIfNeeded();
  return pan_;
}

void UIScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  if (pan_) pan_->setEnabled(enabled);
}

bool UIScrollView::acceptsPan(const Point& translation) const {
  bool horizontal = scrollsHorizontally();
  bool vertical = scrollsVertically();
  // When both axes scroll, every stroke is accepted; when neither scrolls, none is. With one axis,
  // the stroke's dominant direction must match it, and a tie counts as vertical.
  if (horizontal == vertical) return horizontal;
  return std::fabs(translation.x) > std::fabs(translation.y) ? horizontal : vertical;
}

void UIScrollView::touchDown() {
  tracking_ = true;
  stopMotion(true);
}

void UIScrollView::handlePan(UIPanGestureRecognizer& pan) {
  // Holds the view alive through delegate callbacks that might drop it.
  auto keep = sharedView();
  switch (pan.state()) {
    case UIGestureRecognizerState::began: {
      // A drag takes over from any glide or wheel stream; dragStart_ anchors the later
      // translations.
      stopMotion(true);
      wheelSettleWork_.cancel();
      wheelScrolling_ = false;
      dragging_ = true;
      pan.setTranslation({0, 0}, this);
      dragStart_ = contentOffset();
      if (auto watcher = currentDelegate()) watcher->scrollViewWillBeginDragging(*this);
      showIndicators();
      break;
    }
    case UIGestureRecognizerState::changed: {
      if (!dragging_) return;
      Point translation = pan.translationIn(this);
      Point minimum = minimumContentOffset();
      Point maximum = maximumContentOffset();
      auto follow = [this](double start, double moved, double low, double high, double length) {
        double value = start - moved;
        // Example: start 0, finger down 100, top inset 47: the value is −100, the overshoot is 53
        // on 844 and becomes about 28 points, so the offset is about −75.
        if (value < low) return bounces ? low - rubberBand(low - value, length) : low;
        if (value > high) return bounces ? high + rubberBand(value - high, length) : high;
        return value;
      };
      Point next = contentOffset();
      if (scrollsHorizontally()) {
        next.x = follow(dragStart_.x, translation.x, minimum.x, maximum.x, bounds().size.width);
      }
      if (scrollsVertically()) {
        next.y = follow(dragStart_.y, translation.y, minimum.y, maximum.y, bounds().size.height);
      }
      moveContent(next);
      break;
    }
    case UIGestureRecognizerState::ended: {
      if (!dragging_) return;
      Point finger = pan.velocityIn(this);
      // The finger's points per second become content points per millisecond, negated because
      // content moves against the finger: −1500 becomes 1.5.
      Point velocity{scrollsHorizontally() ? -finger.x / 1000 : 0,
                     scrollsVertically() ? -finger.y / 1000 : 0};
      endDragging(velocity);
      break;
    }
    case UIGestureRecognizerState::cancelled:
      if (dragging_) endDragging({0, 0});
      break;
    case UIGestureRecognizerState::possible:
    case UIGestureRecognizerState::failed:
      break;
  }
}

// Where content let go at `velocity` comes to rest: back inside the edges,
// on a page, or where deceleration carries it.
Point UIScrollView::restingTarget(const Point& velocity) const {
  Point offset = contentOffset();
  Point minimum = minimumContentOffset();
  Point maximum = maximumContentOffset();
  auto axis = [&](double value, double speed, double low, double high, double page) {
    // Content past an edge returns to it regardless of speed.
    if (value < low || value > high) return std::clamp(value, low, high);
    if (isPagingEnabled && page > 0) {
      double index = (value - low) / page;
      // Example: page 390, value 500, index 1.28. A speed of 0.3 turns to page 2 (780), −0.3 to
      // page 1 (390), and a slower flick rounds to page 1.
      if (speed > kPageFlickVelocity) {
        index = std::floor(index) + 1;
      } else if (speed < -kPageFlickVelocity) {
        index = std::ceil(index) - 1;
      } else {
        index = std::round(index);
      }
      return std::clamp(low + index * page, low, high);
    }
    // The sum of a glide shrinking by the rate each millisecond: a speed of 1.5 at a rate of 0.998
    // gives 1.5 × 0.998 / 0.002 = 748.5 points.
    double glide = speed * decelerationRate / (1 - decelerationRate);
    return std::clamp(value + glide, low, high);
  };
  Point target = offset;
  if (scrollsHorizontally()) {
    target.x = axis(offset.x, velocity.x, minimum.x, maximum.x, bounds().size.width);
  }
  if (scrollsVertically()) {
    target.y = axis(offset.y, velocity.y, minimum.y, maximum.y, bounds().size.height);
  }
  return target;
}

void UIScrollView::endDragging(const Point& velocity) {
  auto keep = sharedView();
  dragging_ = false;
  tracking_ = false;
  Point offset = contentOffset();
  Point minimum = minimumContentOffset();
  Point maximum = maximumContentOffset();
  // Whether the content is outside the edges is measured before any motion, to pick the faster
  // rate below.
  bool outside =
      offset.x < minimum.x || offset.x > maximum.x || offset.y < minimum.y || offset.y > maximum.y;
  Point target = restingTarget(velocity);
  if (auto watcher = currentDelegate()) {
    watcher->scrollViewWillEndDragging(*this, velocity, target);
  }
  // The target is clamped whatever the delegate set it to.
  target = clampedOffset(target);
  // Within half a point, the content jumps there and no deceleration starts.
  bool willDecelerate = !near(target, offset);
  if (auto watcher = currentDelegate()) watcher->scrollViewDidEndDragging(*this, willDecelerate);
  if (!willDecelerate) {
    moveContent(target);
    hideIndicatorsLater();
    return;
  }
  // Rubber-banded or paging content uses the fast rate.
  double rate = outside || isPagingEnabled ? decelerationRateFast : decelerationRate;
  startMotion(target, true, rate, 0);
  if (auto watcher = currentDelegate()) watcher->scrollViewWillBeginDecelerating(*this);
}

// Motion on the clock.

void UIScrollView::startMotion(const Point& to, bool decelerating, double rate, double duration) {
  motion_ = std::make_unique<Motion>();
  motion_->from = contentOffset();
  motion_->to = to;
  motion_->start = MainQueue::shared().now();
  motion_->decelerating = decelerating;
  // The clamp keeps the remaining distance shrinking. Example: at 0.99, 0.99^100 ≈ 0.37 of the
  // distance remains after 100 ms.
  motion_->rate = std::clamp(rate, 0.5, 0.9999);
  motion_->duration = duration;
  auto weak = weakOf(*this);
  // Without a shared owner no tick can be scheduled, so the content jumps to the end.
  if (weak.expired()) {
    finishMotion();
    return;
  }
  tickWork_ = MainQueue::shared().asyncAfter(
      kTickInterval, guardWeak(weak, [](UIScrollView& self) { self.tick(); }));
}

void UIScrollView::tick() {
  if (!motion_) return;
  auto keep = sharedView();
  const Motion& motion = *motion_;
  double elapsed = MainQueue::shared().now() - motion.start;
  Point next;
  bool done = false;
  if (motion.decelerating) {
    // The distance left shrinks by the rate every millisecond.
    double left = std::pow(motion.rate, elapsed * 1000);
    next = {motion.to.x + (motion.from.x - motion.to.x) * left,
            motion.to.y + (motion.from.y - motion.to.y) * left};
    done = near(next, motion.to);
  } else {
    // A zero duration finishes on the first tick.
    double progress = motion.duration > 0 ? std::min(1.0, elapsed / motion.duration) : 1;
    double eased = easeInOut(progress);
    next = {motion.from.x + (motion.to.x - motion.from.x) * eased,
            motion.from.y + (motion.to.y - motion.from.y) * eased};
    done = progress >= 1;
  }
  if (done) {
    finishMotion();
    return;
  }
  moveContent(next);
  if (!motion_) return;  // the delegate stopped or replaced it
  tickWork_ = MainQueue::shared().asyncAfter(
      kTickInterval, guardWeak(*this, [](UIScrollView& self) { self.tick(); }));
}

void UIScrollView::finishMotion() {
  if (!motion_) return;
  // motion_ is emptied before the delegate runs, so re-entrant stops or new motions from the
  // delegate are not disturbed.
  auto motion = std::move(motion_);
  tickWork_.cancel();
  // Snaps exactly to the target, since ticks stop within half a point of it.
  moveContent(motion->to);
  hideIndicatorsLater();
  if (auto watcher = currentDelegate()) {
    if (motion->decelerating) {
      watcher->scrollViewDidEndDecelerating(*this);
    } else {
      watcher->scrollViewDidEndScrollingAnimation(*this);
    }
  }
}

// Only an interrupted deceleration can report its end, and only when tellDelegate is set; animated
// scrolls end silently.
void UIScrollView::stopMotion(bool tellDelegate) {
  if (!motion_) return;
  bool decelerating = motion_->decelerating;
  motion_.reset();
  tickWork_.cancel();
  if (tellDelegate && decelerating) {
    if (auto watcher = currentDelegate()) watcher->scrollViewDidEndDecelerating(*this);
  }
}

// Wheel and touchpad.

bool UIScrollView::scrollWheel(const ScrollWheelEvent& event) {
  // False means this view did not use the event.
  if (!scrollEnabled_) return false;
  Point minimum = minimumContentOffset();
  Point maximum = maximumContentOffset();
  // Unlike drags, wheel events ignore alwaysBounce: an axis counts only with real content to
  // scroll, and the offset is clamped without rubber-banding.
  bool horizontal = event.dx != 0 && maximum.x > minimum.x;
  bool vertical = event.dy != 0 && maximum.y > minimum.y;
  if (!horizontal && !vertical) return false;
  auto keep = sharedView();
  stopMotion(true);
  // The first event of a stream acts as the start of a drag.
  if (!wheelScrolling_) {
    wheelScrolling_ = true;
    if (auto watcher = currentDelegate()) watcher->scrollViewWillBeginDragging(*this);
    showIndicators();
  }
  Point offset = contentOffset();
  if (horizontal) offset.x = std::clamp(offset.x + event.dx, minimum.x, maximum.x);
  if (vertical) offset.y = std::clamp(offset.y + event.dy, minimum.y, maximum.y);
  moveContent(offset);
  // Each event pushes the settle back, so wheelSettled runs kWheelSettleDelay after the last
  // event.
  wheelSettleWork_.cancel();
  wheelSettleWork_ = MainQueue::shared().asyncAfter(
      kWheelSettleDelay, guardWeak(*this, [](UIScrollView& self) { self.wheelSettled(); }));
  return true;
}

// A wheel stream that came to rest ends like a drag let go without speed,
// so paging and the delegate's target apply to it too.
void UIScrollView::wheelSettled() {
  // A drag that began in between has already cleared wheelScrolling_ and taken over.
  if (!wheelScrolling_) return;
  wheelScrolling_ = false;
  endDragging({0, 0});
}

}  // namespace tz
