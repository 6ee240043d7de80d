/*
 * Provides a spinner view that draws eight spokes, turned by an angle computed from the main
 * queue's clock at each draw. drawsContinuously asks for redraws while it animates and is visible.
 * startAnimating records the start time and shows the view, and stopAnimating hides it only when
 * hidesWhenStopped is on. The constructor sizes the frame to the style's intrinsic size, starts
 * hidden and ignores touches.
 */
#include "uikit/activity_indicator_view.h"

#include <cmath>

#include "dispatch/main_queue.h"
#include "graphics/canvas.h"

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
  // While animating, the view stays shown whatever the setting; the new value is applied at the
  // next stop.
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

void drawSpinnerSpokes(Canvas& canvas, double radius, const Color& tint) {
  constexpr int kSpokes = 8;
  constexpr double kTurn = 6.283185307179586;
  StrokeStyle style;
  style.lineWidth = radius * 0.22;
  style.cap = LineCap::round;
  Path spoke;
  spoke.moveTo({0, -radius * 0.5});
  spoke.addLineTo({0, -radius * 0.9});
  for (int i = 0; i < kSpokes; ++i) {
    // Spoke i is drawn at 1 − 0.1·i of the tint's alpha, so the eighth spoke has 0.3 of it.
    canvas.strokePath(spoke, tint.withAlphaComponent(tint.alpha() * (1.0 - 0.1 * i)), style);
    // The rotations accumulate on the canvas: eight of them make one full turn.
    canvas.concat(AffineTransform::rotation(-kTurn / kSpokes));
  }
}

double UIActivityIndicatorView::rotationAngle() const {
  if (!animating_) return 0;
  double elapsed = MainQueue::shared().now() - startTime_;
  // The fractional second sets the angle: 2.25 s elapsed gives 0.25 of a turn, π/2.
  return std::fmod(elapsed, 1.0) * 2 * M_PI;
}

Size UIActivityIndicatorView::intrinsicContentSize() const {
  return style_ == Style::large ? Size{37, 37} : Size{20, 20};
}

void UIActivityIndicatorView::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  const Rect bounds = presentationBounds();
  const double radius = std::min(bounds.width(), bounds.height()) / 2;
  if (radius <= 0) return;
  const Color base = color.value_or(Color::dynamic(Color::white(0.92), Color::white(0.55)))
                         .resolved(traitCollection().userInterfaceStyle);
  canvas.translate(bounds.midX(), bounds.midY());
  canvas.concat(AffineTransform::rotation(rotationAngle()));
  drawSpinnerSpokes(canvas, radius, base);
}

}  // namespace tz
