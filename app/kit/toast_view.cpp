/*
 * Implements the toast. A shadow holder fills the view, and a bordered blur fills the holder; both
 * are rounded into a capsule at layout. show() pins the toast under the target's safe area, starts
 * a one-shot timer and springs it in. dismiss() springs it out and removes it, and the timer and
 * the tap and swipe gestures lead there.
 */
#include "app/kit/toast_view.h"

#include "app/haptics/haptics.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/screen.h"
#include "uikit/system_colors.h"

namespace tz {

namespace {

UIBlurEffect::Style toastBlurStyle(const UITraitCollection& traits) {
  return traits.userInterfaceStyle == UIUserInterfaceStyle::dark ? UIBlurEffect::Style::dark
                                                                 : UIBlurEffect::Style::extraLight;
}

}  // namespace

ToastView::ToastView(const Rect& frame)
    : UIView(frame),
      blurView_(std::make_shared<DynamicBlurView>(toastBlurStyle, 0.75)),
      shadowView_(std::make_shared<UIView>()) {
  shadowView_->layer().shadowRadius = 20;
  shadowView_->layer().shadowOffset = Size{0, 0};
  shadowView_->layer().shadowOpacity = 1;
  shadowView_->addSubview(blurView_);
  blurView_->setClipsToBounds(true);
  // The border is one device pixel wide. At scale 3 that is about 0.33 points.
  blurView_->layer().borderWidth = 1 / UIScreen::main().scale();
  // The recognizers live in the blur view, which lives in this toast.
  auto tap = std::make_shared<UITapGestureRecognizer>([this](UIGestureRecognizer&) { hide(); });
  auto swipe = std::make_shared<UISwipeGestureRecognizer>([this](UIGestureRecognizer&) { hide(); });
  swipe->direction = UISwipeGestureRecognizerDirection::up();
  blurView_->addGestureRecognizer(tap);
  blurView_->addGestureRecognizer(swipe);
  updateColors();
}

ToastView::~ToastView() {
  if (hideTimer_) hideTimer_->invalidate();
}

void ToastView::updateColors() {
  blurView_->layer().borderColor = opaqueSeparatorColor();
  shadowView_->layer().shadowColor = Color::white(0, 0.15);
}

void ToastView::layoutSubviews() {
  UIView::layoutSubviews();
  // The shadow holder fills the toast and the blur fills the holder.
  if (shadowView_->superview().get() != this) insertSubview(shadowView_, 0);
  shadowView_->setFrame(bounds());
  blurView_->setFrame(shadowView_->bounds());
  // Half the height makes the ends fully round. A height of 50 gives a radius of 25.
  const double radius = bounds().height() / 2;
  blurView_->layer().cornerRadius = radius;
  shadowView_->layer().cornerRadius = radius;
}

void ToastView::traitCollectionDidChange(const std::optional<UITraitCollection>& previous) {
  UIView::traitCollectionDidChange(previous);
  updateColors();
}

void ToastView::show(const std::shared_ptr<UIView>& view, bool animated, double duration) {
  if (displayed_ || !view) return;
  setTranslatesAutoresizingMaskIntoConstraints(false);
  // The old constraints are turned off before new ones are made, so showing the toast in another
  // view leaves no stale pins active.
  NSLayoutConstraint::deactivate(placement_);
  view->addSubview(sharedView());
  placement_ = {
      topAnchor().constraintEqualTo(view->safeAreaLayoutGuide()->topAnchor(), 10),
      centerXAnchor().constraintEqualTo(view->centerXAnchor()),
  };
  NSLayoutConstraint::activate(placement_);
  // Laying out now settles the frame before the starting offset is read from it.
  view->layoutIfNeeded();
  displayed_ = true;

  if (hideTimer_) hideTimer_->invalidate();
  // The timer holds only a weak handle, so a pending timer does not keep the toast alive. It also
  // checks displayed_, so a toast already dismissed is not dismissed twice.
  std::weak_ptr<ToastView> weak = std::static_pointer_cast<ToastView>(sharedView());
  hideTimer_ = Timer::scheduled(duration, false, [weak](Timer&) {
    if (auto toast = weak.lock(); toast && toast->displayed_) toast->dismiss();
  });

  setTransform(AffineTransform::translation(0, -frame().maxX()));
  auto self = sharedView();
  UIView::animateWithSpring(animated ? kShowDuration : 0, 0, 0.75, 0, {},
                            [self] { self->setTransform(AffineTransform()); });
}

void ToastView::hide() {
  // The haptic plays on every tap or swipe, even when the toast is already leaving.
  if (const auto haptics = appHaptics()) haptics->play(HapticEvent::selection());
  if (!displayed_) return;
  dismiss();
}

void ToastView::dismiss() {
  if (hideTimer_) hideTimer_->invalidate();
  // displayed_ is cleared before the animation, so show() can bring the toast back during the
  // exit.
  displayed_ = false;
  const double offset = frame().maxX();
  auto self = std::static_pointer_cast<ToastView>(sharedView());
  UIView::animateWithSpring(
      kHideDuration, 0, 0.75, 0, {},
      [self, offset] { self->setTransform(AffineTransform::translation(0, -offset)); },
      [self](bool) {
        // The toast is removed only if no show() happened during the exit. Otherwise it would
        // vanish right after reappearing.
        if (!self->displayed_) self->removeFromSuperview();
      });
}

}  // namespace tz
