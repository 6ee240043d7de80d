/*
 * Places a presented controller's view inside this container and, for sheet styles, gives it
 * stop-based frames, rounded top corners, dimming and a vertical drag. manage() takes over a
 * controller: it saves the view's corner settings, rounds the view's top corners and attaches a
 * pan recognizer. release() removes that recognizer and restores the saved corners. During a pan,
 * handlePan feeds drag() while the finger moves, then settle(), which either dismisses the sheet
 * with the delegate's consent or animates it to a stop. While dragging_ or settling_ is set,
 * layoutSubviews leaves the frame alone, so the gesture and the animation are not overwritten.
 */
#include "uikit/detail/presentation_container.h"

#include <algorithm>
#include <cmath>

#include "uikit/sheet_presentation_controller.h"

namespace tz {

namespace {

using Stop = UISheetPresentationController::Stop;

// Seconds that the animation carrying a released sheet to its stop lasts.
constexpr double kSettleDuration = 0.25;
// A sheet's top corners are rounded by this much; its bottom ones meet the
// window's square corners.
constexpr double kSheetCornerRadius = 10;
// How far ahead a released sheet's speed carries it, in seconds.
constexpr double kProjection = 0.15;

// The three styles treated as sheets; only these get dimming, corners, the drag and stop-based
// frames.
bool isSheetStyle(UIModalPresentationStyle style) {
  return style == UIModalPresentationStyle::automatic ||
         style == UIModalPresentationStyle::pageSheet ||
         style == UIModalPresentationStyle::formSheet;
}

// How far a sheet pulled `overshoot` points past its last stop moves.
double rubberBand(double overshoot, double dimension) {
  // A zero or negative dimension would divide by zero below, so the sheet does not move at all.
  if (dimension <= 0) return 0;
  // Movement grows ever more slowly and never reaches `dimension`: an overshoot of 100 on 844
  // gives 100 × 0.55 / 844 ≈ 0.065, then 1 − 1/1.065 ≈ 0.061, so about 52 points.
  return (1 - 1 / (overshoot * 0.55 / dimension + 1)) * dimension;
}

// A sheet without settings rests at the large height only.
std::vector<Stop> stopsFor(UIViewController& presented, const UIView& container) {
  // The top safe-area inset is passed along so the stops are measured below it.
  const double inset = container.safeAreaInsets().top;
  if (auto* sheet = presented.sheetPresentationController()) {
    return sheet->stopsInContainer(container.bounds(), inset);
  }
  // When the controller has no sheet controller of its own, a temporary default one supplies the
  // stops.
  return UISheetPresentationController().stopsInContainer(container.bounds(), inset);
}

}  // namespace

// A popover fills the container from the safe-area top plus kLargeTopGap down to the bottom. Sheet
// styles take their sheet controller's frame. Any other style fills the bounds.
Rect presentedViewFrame(UIViewController& presented, const UIView& container) {
  Rect box = container.bounds();
  auto style = presented.modalPresentationStyle;
  if (style == UIModalPresentationStyle::popover) {
    double top = container.safeAreaInsets().top + UISheetPresentationController::kLargeTopGap;
    return {0, top, box.size.width, box.size.height - top};
  }
  if (!isSheetStyle(style)) return box;
  if (auto* sheet = presented.sheetPresentationController()) {
    return sheet->frameInContainer(box, container.safeAreaInsets().top);
  }
  return UISheetPresentationController().frameInContainer(box, container.safeAreaInsets().top);
}

PresentationContainerView::PresentationContainerView(const Rect& frame) : UIView(frame) {
  accessibilityIdentifier = "presentation-container";
}

// Releasing here gives the presented view its own corners back and removes the recognizer, even
// when the container goes away before the controller.
PresentationContainerView::~PresentationContainerView() { release(); }

void PresentationContainerView::manage(const std::shared_ptr<UIViewController>& presented) {
  // Undoes any previous controller's recognizer and corner changes first. A null `presented`
  // therefore leaves a clear, undimmed container.
  release();
  presented_ = presented;
  const bool sheet = presented && isSheetStyle(presented->modalPresentationStyle);
  // A sheet dims what it covers, as an alert does.
  setBackgroundColor(sheet ? Color::white(0, 0.2) : Color::clear());
  if (!sheet) return;
  auto view = presented->view();
  CALayer& layer = view->layer();
  // The layer's settings are saved before being overwritten so release() can restore them exactly.
  sheetCorners_ = Corners{layer.cornerRadius, layer.maskedCorners, layer.masksToBounds};
  layer.cornerRadius = kSheetCornerRadius;
  layer.maskedCorners = CACornerMask::layerMinXMinYCorner() | CACornerMask::layerMaxXMinYCorner();
  layer.masksToBounds = true;
  view->setNeedsDisplay();
  // The handler holds the container weakly: the container owns pan_, so a strong capture would
  // make each keep the other alive.
  std::weak_ptr<UIView> weak = sharedView();
  pan_ = std::make_shared<UIPanGestureRecognizer>([weak](UIGestureRecognizer& recognizer) {
    if (auto self = weak.lock()) {
      static_cast<PresentationContainerView&>(*self).handlePan(
          static_cast<UIPanGestureRecognizer&>(recognizer));
    }
  });
  pan_->name = "sheet-drag";
  // The container acts as delegate so gestureRecognizerShouldBegin can refuse sideways strokes.
  pan_->delegate = std::dynamic_pointer_cast<UIGestureRecognizerDelegate>(sharedView());
  view->addGestureRecognizer(pan_);
  // Remembers, without owning it, which view carries the recognizer, so release() can still find
  // it after presented_ changes.
  panView_ = view;
}

// Each step checks what is saved, so calling this again, or after the view is gone, only clears
// the stored state.
void PresentationContainerView::release() {
  auto view = panView_.lock();
  if (view && pan_) view->removeGestureRecognizer(pan_.get());
  if (view && sheetCorners_) {
    CALayer& layer = view->layer();
    layer.cornerRadius = sheetCorners_->radius;
    layer.maskedCorners = sheetCorners_->masked;
    layer.masksToBounds = sheetCorners_->masks;
  }
  sheetCorners_.reset();
  pan_.reset();
  panView_.reset();
  // Clearing dragging_ lets layoutSubviews place the view again.
  dragging_ = false;
}

void PresentationContainerView::layoutSubviews() {
  UIView::layoutSubviews();
  auto presented = presented_.lock();
  // During a drag, a settle animation or a presentation transition, the frame belongs to that
  // motion and must not be reset.
  if (!presented || dragging_ || settling_ || presented->isBeingPresented() ||
      presented->isBeingDismissed()) {
    return;
  }
  auto view = presented->viewIfLoaded();
  // Only a view that is still a direct subview of this container is placed.
  if (view && view->superview().get() == this)
    view->setFrame(presentedViewFrame(*presented, *this));
}

// Only an up or down stroke drags the sheet.
bool PresentationContainerView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
  // Other recognizers this view may be delegate for are never restricted.
  if (&recognizer != pan_.get()) return true;
  Point moved = pan_->translationIn(nullptr);
  // A tie, including no movement yet or a 45° stroke, lets the drag begin.
  return std::fabs(moved.y) >= std::fabs(moved.x);
}

// Dismissal is refused for a modal-in-presentation controller. With no sheet controller it is
// allowed. With one, a delegate may veto it, and a missing delegate allows it.
bool PresentationContainerView::mayDismiss(UIViewController& presented) {
  if (presented.isModalInPresentation()) return false;
  auto* sheet = presented.sheetPresentationController();
  if (sheet == nullptr) return true;
  auto watcher = sheet->delegate.lock();
  return !watcher || watcher->presentationControllerShouldDismiss(*sheet);
}

void PresentationContainerView::handlePan(UIPanGestureRecognizer& pan) {
  auto presented = presented_.lock();
  auto view = presented ? presented->viewIfLoaded() : nullptr;
  // Gestures are ignored while the view is unloaded or a transition runs.
  if (!view || presented->isBeingDismissed() || presented->isBeingPresented()) return;
  switch (pan.state()) {
    case UIGestureRecognizerState::began:
      dragging_ = true;
      settling_ = false;
      dragStartTop_ = view->frame().minY();
      // Zeroing the translation makes later translations relative to dragStartTop_.
      pan.setTranslation({0, 0}, nullptr);
      // Set here so an end or cancel that arrives before any change still settles from the
      // starting top.
      fingerTop_ = dragStartTop_;
      break;
    case UIGestureRecognizerState::changed:
      if (dragging_) drag(dragStartTop_ + pan.translationIn(nullptr).y);
      break;
    case UIGestureRecognizerState::ended:
      // Velocity is in points per second, so settle multiplies it by kProjection seconds to get a
      // distance.
      if (dragging_) settle(pan.velocityIn(nullptr).y);
      break;
    case UIGestureRecognizerState::cancelled:
      // A cancel settles with no speed: the sheet goes to the stop nearest the finger's last top,
      // or dismisses if that top is past halfway.
      if (dragging_) settle(0);
      break;
    case UIGestureRecognizerState::possible:
    case UIGestureRecognizerState::failed:
      break;
  }
}

// The sheet follows the finger between its highest and lowest stops,
// resists above the highest, and below the lowest slides down when it may be
// dismissed and resists otherwise.
void PresentationContainerView::drag(double fingerTop) {
  auto presented = presented_.lock();
  auto view = presented->viewIfLoaded();
  fingerTop_ = fingerTop;
  auto stops = stopsFor(*presented, *this);
  const double height = bounds().size.height;
  // The stops are taken as ordered from highest (smallest top) to lowest.
  const double highest = stops.front().top;
  const double lowest = stops.back().top;
  double top = fingerTop;
  // Example: highest 100, finger at 60, height 844: an overshoot of 40 becomes about 21 points, so
  // top ≈ 79.
  if (top < highest) top = highest - rubberBand(highest - top, height);
  if (top > lowest && !mayDismiss(*presented)) top = lowest + rubberBand(top - lowest, height);
  // Between stops the sheet grows and shrinks; below the lowest it slides.
  double sheetHeight = height - std::min(top, lowest);
  // Example: height 844, lowest 400, top 500: the height stays 444, so the sheet's bottom sits 100
  // points below the container.
  view->setFrame({bounds().minX(), bounds().minY() + top, bounds().size.width, sheetHeight});
}

void PresentationContainerView::settle(double velocity) {
  dragging_ = false;
  auto presented = presented_.lock();
  auto view = presented->viewIfLoaded();
  auto* sheet = presented->sheetPresentationController();
  auto stops = stopsFor(*presented, *this);
  const double height = bounds().size.height;
  const double lowest = stops.back().top;
  // Example: fingerTop 400 released at 1000 points per second projects to 400 + 150 = 550.
  const double projected = fingerTop_ + velocity * kProjection;

  Stop target = stops.back();
  // The threshold is halfway between the lowest stop and the bottom: with lowest 400 and height
  // 844 it is 622, so the projection of 550 stays.
  if (projected > (lowest + height) / 2) {
    if (mayDismiss(*presented)) {
      auto watcher = sheet ? sheet->delegate.lock() : nullptr;
      // The delegate hears willDismiss before the dismissal and didDismiss in its completion. Both
      // the controller and the delegate are held weakly there, and didDismiss is skipped if either
      // one is gone.
      if (watcher) watcher->presentationControllerWillDismiss(*sheet);
      std::weak_ptr<UIViewController> weak = presented;
      std::weak_ptr<UISheetPresentationControllerDelegate> weakWatcher = watcher;
      presented->dismiss(true, [weak, weakWatcher] {
        auto controller = weak.lock();
        auto watcher = weakWatcher.lock();
        if (controller && watcher && controller->sheetPresentationController()) {
          watcher->presentationControllerDidDismiss(*controller->sheetPresentationController());
        }
      });
      return;
    }
    // When dismissal is refused, the delegate is told of the attempt and the sheet returns to the
    // lowest stop.
    if (auto watcher = sheet ? sheet->delegate.lock() : nullptr) {
      watcher->presentationControllerDidAttemptToDismiss(*sheet);
    }
  } else {
    // Picks the stop nearest the projection; std::min_element keeps the first of equally near
    // stops, which is the higher one.
    target = *std::min_element(stops.begin(), stops.end(), [&](const Stop& a, const Stop& b) {
      return std::fabs(a.top - projected) < std::fabs(b.top - projected);
    });
  }
  // The selected detent and the delegate are updated only when the target differs from the current
  // detent.
  if (sheet && sheet->currentDetent() != target.identifier) {
    sheet->selectedDetentIdentifier = target.identifier;
    if (auto watcher = sheet->delegate.lock()) {
      watcher->sheetPresentationControllerDidChangeSelectedDetentIdentifier(*sheet);
    }
  }
  // settling_ keeps layoutSubviews away until the animation's completion clears it, through a weak
  // pointer in case the container is gone.
  settling_ = true;
  Rect frame{bounds().minX(), bounds().minY() + target.top, bounds().size.width,
             height - target.top};
  std::weak_ptr<UIView> weak = sharedView();
  UIView::animate(
      kSettleDuration, [view, frame] { view->setFrame(frame); },
      [weak](bool) {
        if (auto self = weak.lock())
          static_cast<PresentationContainerView&>(*self).settling_ = false;
      });
}

}  // namespace tz
