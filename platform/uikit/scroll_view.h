#pragma once

#include <memory>

#include "dispatch/main_queue.h"
#include "graphics/geometry.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/view.h"

namespace tz {

class UIScrollView;

// What a scroll view tells about its scrolling. Every method is optional.
class UIScrollViewDelegate {
 public:
  virtual ~UIScrollViewDelegate() = default;
  // After every change of the content offset.
  virtual void scrollViewDidScroll(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewWillBeginDragging(UIScrollView& scrollView) { (void)scrollView; }
  // The finger lifts. `velocity` is in points per millisecond, positive where
  // the offset grows; `targetContentOffset` is where the scrolling will come
  // to rest and may be changed to make it rest elsewhere.
  virtual void scrollViewWillEndDragging(UIScrollView& scrollView, const Point& velocity,
                                         Point& targetContentOffset) {
    (void)scrollView;
    (void)velocity;
    (void)targetContentOffset;
  }
  virtual void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    (void)scrollView;
    (void)willDecelerate;
  }
  virtual void scrollViewWillBeginDecelerating(UIScrollView& scrollView) { (void)scrollView; }
  virtual void scrollViewDidEndDecelerating(UIScrollView& scrollView) { (void)scrollView; }
  // An animated setContentOffset or scrollRectToVisible finished.
  virtual void scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) { (void)scrollView; }
};

// Which insets of the safe area join the content inset.
enum class UIScrollViewContentInsetAdjustmentBehavior { automatic, scrollableAxes, never, always };

// A view whose bounds' origin (the content offset) moves over content larger
// than itself: dragged by a finger with deceleration and rubber-band edges,
// paged, scrolled by the wheel or touchpad, or moved by code. Motion runs on
// the main queue's clock.
class UIScrollView : public UIView {
 public:
  // Per millisecond, the share of its speed the content keeps.
  static constexpr double decelerationRateNormal = 0.998;
  static constexpr double decelerationRateFast = 0.99;

  explicit UIScrollView(const Rect& frame = Rect::zero());
  ~UIScrollView() override;

  Point contentOffset() const { return bounds().origin; }
  // Moves at once (stopping any motion) and tells the delegate.
  void setContentOffset(const Point& offset);
  // Animated: eases there over 0.3 s, then scrollViewDidEndScrollingAnimation.
  void setContentOffset(const Point& offset, bool animated);
  virtual Size contentSize() const { return contentSize_; }
  void setContentSize(const Size& size);
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& insets);
  // The content inset plus the safe area, as the adjustment behaviour says.
  EdgeInsets adjustedContentInset() const;
  UIScrollViewContentInsetAdjustmentBehavior contentInsetAdjustmentBehavior() const {
    return adjustmentBehavior_;
  }
  void setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentBehavior behavior);
  virtual void adjustedContentInsetDidChange() {}

  // The offsets the content rests between: minus the adjusted insets' top
  // left, and where the content's far edge meets the bounds.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled);
  // Rests on multiples of the bounds' size.
  bool isPagingEnabled = false;
  // Past an edge the content follows the finger with resistance, then
  // springs back; without, it stops at the edge.
  bool bounces = true;
  bool alwaysBounceHorizontal = false;
  bool alwaysBounceVertical = false;
  double decelerationRate = decelerationRateNormal;

  // Indicators show while the content moves; made on first need.
  bool showsHorizontalScrollIndicator = true;
  bool showsVerticalScrollIndicator = true;
  std::shared_ptr<UIView> horizontalScrollIndicator() const { return horizontalIndicator_; }
  std::shared_ptr<UIView> verticalScrollIndicator() const { return verticalIndicator_; }
  void flashScrollIndicators();

  // Held weakly, as the platform does.
  std::weak_ptr<UIScrollViewDelegate> delegate;
  // The recognizer that drags the content; added when the view joins a tree.
  std::shared_ptr<UIPanGestureRecognizer> panGestureRecognizer();

  // A finger is on the content; it has moved it; the content glides on.
  bool isTracking() const { return tracking_; }
  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return motion_ != nullptr && motion_->decelerating; }

  // Scrolls as little as needed for the rectangle (content coordinates) to
  // show inside the adjusted insets.
  void scrollRectToVisible(const Rect& rect, bool animated);

  // Whether the content can move along each axis.
  bool scrollsHorizontally() const;
  bool scrollsVertically() const;

  bool scrollWheel(const ScrollWheelEvent& event) override;
  void layoutSubviews() override;
  void safeAreaInsetsDidChange() override;
  void didMoveToSuperview() override;

  // How long the wheel must rest before its scrolling counts as over.
  static constexpr double kWheelSettleDelay = 0.15;

 private:
  class DragRecognizer;
  struct Motion {
    Point from;
    Point to;
    double start = 0;
    bool decelerating = false;  // else an animation of the offset
    double rate = decelerationRateNormal;
    double duration = 0;
  };

  void installPanIfNeeded();
  void handlePan(UIPanGestureRecognizer& pan);
  void touchDown();
  bool acceptsPan(const Point& translation) const;
  void endDragging(const Point& velocity);
  Point restingTarget(const Point& velocity) const;
  Point clampedOffset(const Point& offset) const;
  void moveContent(const Point& offset);
  void startMotion(const Point& to, bool decelerating, double rate, double duration);
  void stopMotion(bool tellDelegate);
  void tick();
  void finishMotion();
  void wheelSettled();
  void updateAdjustedInset();
  void updateIndicators();
  void showIndicators();
  void hideIndicatorsLater();
  std::shared_ptr<UIScrollViewDelegate> currentDelegate() const { return delegate.lock(); }

  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets lastAdjustedInset_;
  UIScrollViewContentInsetAdjustmentBehavior adjustmentBehavior_ =
      UIScrollViewContentInsetAdjustmentBehavior::automatic;
  bool scrollEnabled_ = true;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  Point dragStart_;
  bool tracking_ = false;
  bool dragging_ = false;
  std::unique_ptr<Motion> motion_;
  ScheduledWork tickWork_;
  bool wheelScrolling_ = false;
  ScheduledWork wheelSettleWork_;
  std::shared_ptr<UIView> horizontalIndicator_;
  std::shared_ptr<UIView> verticalIndicator_;
  ScheduledWork hideIndicatorsWork_;
};

}  // namespace tz
