#include "uikit/activity_indicator_view.h"

#include <cmath>

#include "dispatch/main_queue.h"

namespace tz {

UIActivityIndicatorView::UIActivityIndicatorView(Style style) : style_(style) {
  Size size = intrinsicContentSize();
  setFrame({0, 0, size.width, size.height});
  setHidden(true);
  setUserInteractionEnabled(false);
}

void UIActivityIndicatorView::setStyle(Style style) {
  style_ = style;
  invalidateIntrinsicContentSize();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  if (!animating_) setHidden(hides);
}

void UIActivityIndicatorView::startAnimating() {
  if (animating_) return;
  animating_ = true;
  startTime_ = MainQueue::shared().now();
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

double UIActivityIndicatorView::rotationAngle() const {
  if (!animating_) return 0;
  double elapsed = MainQueue::shared().now() - startTime_;
  return std::fmod(elapsed, 1.0) * 2 * M_PI;
}

Size UIActivityIndicatorView::intrinsicContentSize() const {
  return style_ == Style::large ? Size{37, 37} : Size{20, 20};
}

}  // namespace tz
