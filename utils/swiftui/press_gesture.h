#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "graphics/geometry.h"
#include "swiftui/view.h"
#include "uikit/gesture_recognizer.h"

namespace tz {

// A long-press recognizer used as an immediate press detector: pressed from
// the moment the finger is down, a tap when it lifts, and a cancelled press
// when the finger moves further than `allowedMovement` on either axis.
struct PressGestureRecognizerRepresentable {
  ui::Binding<bool> pressed;
  double allowedMovement = 10;
  std::function<void()> onTap;

  // Lets the recognizer begin always and recognise with any other one.
  class Coordinator : public UIGestureRecognizerDelegate {
   public:
    Point startLocation;

    bool gestureRecognizerShouldBegin(UIGestureRecognizer&) override { return true; }
    bool shouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&) override {
      return true;
    }
  };

  std::shared_ptr<Coordinator> makeCoordinator() const;
  // Minimum duration 0, allowable movement `allowedMovement`, the touches of
  // the view neither cancelled nor delayed, `coordinator` as delegate.
  std::shared_ptr<UILongPressGestureRecognizer> makeUIGestureRecognizer(
      const std::shared_ptr<Coordinator>& coordinator) const;
  // One action of the recognizer, by its state.
  void handleUIGestureRecognizerAction(UIGestureRecognizer& recognizer,
                                       Coordinator& coordinator) const;

  // Makes the coordinator and the recognizer, routes the recognizer's actions
  // to handleUIGestureRecognizerAction and adds it to `view`.
  std::shared_ptr<UILongPressGestureRecognizer> install(UIView& view) const;
};

// The content reporting presses: `pressed` is true while the finger is down,
// false when it lifts (then `onTap` runs) or moves further than
// `allowedMovement` (no tap).
struct PressGestureViewModifier {
  ui::Binding<bool> pressed;
  double allowedMovement = 10;
  std::function<void()> onTap;

  ui::View body(ui::Context& context, const ui::View& content) const;
};

// Scales and fades the content while it is pressed.
struct PressableViewModifier {
  double pressedScale = 0.95;
  double pressedOpacity = 0.8;
  std::optional<ui::Animation> pressAnimation;
  double allowedMovement = 10;
  std::function<void()> onTap;

  ui::View body(ui::Context& context, const ui::View& content) const;
};

// Applies PressGestureViewModifier.
ui::View pressGesture(const ui::View& view, ui::Binding<bool> pressed, double allowedMovement,
                      std::function<void()> onTap);
// Applies PressableViewModifier, not pressed.
ui::View pressable(const ui::View& view, double pressedScale, double pressedOpacity,
                   std::optional<ui::Animation> pressAnimation, double allowedMovement,
                   std::function<void()> onTap);

}  // namespace tz
