/*
 * Detects presses in two ways: a UIKit long-press recognizer with zero minimum duration installed
 * on a UIView, and a modifier built from the view graph's own gesture handlers. Both set the
 * pressed binding to true at touch down and to false at release or cancellation. onTap runs only
 * on a clean release. PressableViewModifier keeps its own pressed state, feeds that binding to
 * pressGesture, and scales and fades its content while it is true.
 */
#include "utils/swiftui/press_gesture.h"

#include <cmath>
#include <limits>
#include <string>

#include "uikit/view.h"
#include "utils/core/soft_assertion.h"
#include "utils/swiftui/view_modifier.h"

namespace tz {

std::shared_ptr<PressGestureRecognizerRepresentable::Coordinator>
PressGestureRecognizerRepresentable::makeCoordinator() const {
  return std::make_shared<Coordinator>();
}

std::shared_ptr<UILongPressGestureRecognizer>
PressGestureRecognizerRepresentable::makeUIGestureRecognizer(
    const std::shared_ptr<Coordinator>& coordinator) const {
  auto recognizer = std::make_shared<UILongPressGestureRecognizer>();
  recognizer->delegate = coordinator;
  recognizer->cancelsTouchesInView = false;
  // A zero duration makes the recognizer begin at touch down, so pressed turns true before any
  // movement.
  recognizer->minimumPressDuration = 0;
  recognizer->allowableMovement = allowedMovement;
  return recognizer;
}

void PressGestureRecognizerRepresentable::handleUIGestureRecognizerAction(
    UIGestureRecognizer& recognizer, Coordinator& coordinator) const {
  // Measured in the recognizer's own view, the same space as the start location stored at began.
  const Point location = recognizer.locationIn(recognizer.view().get());
  switch (recognizer.state()) {
    case UIGestureRecognizerState::possible:
      break;
    case UIGestureRecognizerState::began:
      coordinator.startLocation = location;
      pressed.set(true);
      break;
    case UIGestureRecognizerState::changed:
      // The comparison is strictly greater on either axis: with allowedMovement 10, a move of 10
      // in x keeps the press, while 10.5 cancels it.
      if (std::abs(location.x - coordinator.startLocation.x) > allowedMovement ||
          std::abs(location.y - coordinator.startLocation.y) > allowedMovement) {
        // Disabling cancels the press; enabling again readies the next one.
        recognizer.setEnabled(false);
        recognizer.setEnabled(true);
      }
      break;
    case UIGestureRecognizerState::ended:
      pressed.set(false);
      // Only a clean end counts as a tap; the cancelled and failed states below just release.
      if (onTap) onTap();
      break;
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed:
      pressed.set(false);
      break;
    // Any other state reports a soft assertion and leaves pressed unchanged.
    default:
      softAssertionFailure("unknown press gesture state: " +
                           std::to_string(static_cast<int>(recognizer.state())));
      break;
  }
}

std::shared_ptr<UILongPressGestureRecognizer> PressGestureRecognizerRepresentable::install(
    UIView& view) const {
  auto coordinator = makeCoordinator();
  auto recognizer = makeUIGestureRecognizer(coordinator);
  // A copy, so the action keeps its own binding, movement limit and onTap for as long as the
  // recognizer lives.
  const PressGestureRecognizerRepresentable self = *this;
  // The action owns the coordinator; the recognizer holds its delegate weakly.
  recognizer->addTarget([self, coordinator](UIGestureRecognizer& sender) {
    self.handleUIGestureRecognizerAction(sender, *coordinator);
  });
  view.addGestureRecognizer(recognizer);
  return recognizer;
}

namespace {

// The graph's own press: pressed while the finger is down, released with a
// tap, and a drag that starts beyond the allowed movement cancels the press.
ui::View pressDetector(const ui::View& content, const ui::Binding<bool>& pressed,
                       double allowedMovement, const std::function<void()>& onTap) {
  ui::GestureHandler press;
  press.kind = ui::GestureHandler::Kind::button;
  press.pressingChanged = [pressed](bool isPressed) { pressed.set(isPressed); };
  press.action = [onTap] {
    if (onTap) onTap();
  };
  ui::GestureHandler cancel;
  // With allowedMovement 10, the minimum distance below is the next double above 10, so a move of
  // exactly 10 does not start this drag.
  cancel.kind = ui::GestureHandler::Kind::drag;
  // Strictly beyond the allowed movement.
  cancel.minimumDistance = std::nextafter(allowedMovement, std::numeric_limits<double>::max());
  // Each axis is measured on its own, which matches the per-axis check of the recognizer path.
  cancel.measuresEachAxis = true;
  return content.gestureHandlers({std::move(press), std::move(cancel)});
}

}  // namespace

ui::View PressGestureViewModifier::body(ui::Context&, const ui::View& content) const {
  return pressDetector(content, pressed, allowedMovement, onTap);
}

ui::View PressableViewModifier::body(ui::Context& context, const ui::View& content) const {
  ui::State<bool> pressed = context.state(false);
  // Read once so that the scale, the opacity and the animation key all agree within this body.
  const bool isPressed = *pressed;
  // The animation is keyed on the pressed value, so both press and release animate with
  // pressAnimation; at rest the scale and opacity are 1.
  return pressGesture(content.scaleEffect(isPressed ? pressedScale : 1.0, ui::UnitPoint::center())
                          .opacity(isPressed ? pressedOpacity : 1.0)
                          .animation(pressAnimation, isPressed),
                      pressed.binding(), allowedMovement, onTap);
}

ui::View pressGesture(const ui::View& view, ui::Binding<bool> pressed, double allowedMovement,
                      std::function<void()> onTap) {
  return modified(view,
                  PressGestureViewModifier{std::move(pressed), allowedMovement, std::move(onTap)});
}

ui::View pressable(const ui::View& view, double pressedScale, double pressedOpacity,
                   std::optional<ui::Animation> pressAnimation, double allowedMovement,
                   std::function<void()> onTap) {
  return modified(view, PressableViewModifier{pressedScale, pressedOpacity, pressAnimation,
                                              allowedMovement, std::move(onTap)});
}

}  // namespace tz
