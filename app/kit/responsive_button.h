#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/haptics/haptic_event.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "swiftui/button_style.h"
#include "swiftui/view.h"

namespace tz {

// Plays `event` through the app's haptics when a press starts (`pressing`
// true); nothing when it ends. The haptics play nothing while vibration is off.
void playOnPress(bool pressing, const HapticEvent& event);

// A button that shrinks, fades and plays a haptic while pressed. Pressed from
// touch-down however far the finger moves, until the touch ends or a second
// has passed; `action` runs at the end of a tap only.
struct ResponsiveButton {
  std::function<void()> action;
  ui::View label;
  std::optional<HapticEvent> feedback;
  double pressedScale = 1;
  double pressedOpacity = 1;
  std::optional<ui::Animation> pressAnimation;

  static constexpr double kLongPressDuration = 1;
  // How far a touch may move and still be a tap.
  static constexpr double kTapSlop = 10;

  ui::View body(ui::Context& context) const;

  // The label in `font` and `foreground`, filling the space it is given on
  // `background`, in a rounded rectangle of `cornerRadius`.
  static ResponsiveButton filled(const ui::PrimitiveButtonStyleConfiguration& configuration,
                                 const Font& font, const Color& foreground, const Color& background,
                                 double cornerRadius);
  // The label in white bold 16 on an orange-to-yellow capsule, `size` when
  // given, else the size its surroundings give it.
  static ResponsiveButton gradientCapsule(
      const ui::PrimitiveButtonStyleConfiguration& configuration,
      const std::optional<Size>& size = std::nullopt);
};

// Draws a button as a ResponsiveButton whose action is the button's own.
class ResponsiveButtonStyle : public ui::PrimitiveButtonStyle {
 public:
  std::optional<HapticEvent> feedback = HapticEvent::selection();
  double pressedScale = 0.985;
  double pressedOpacity = 1;
  std::optional<ui::Animation> pressAnimation = ui::Animation::easeInOut(0.15);

  ui::View makeBody(const ui::PrimitiveButtonStyleConfiguration& configuration) const override;
};

// A button style written as a closure.
class PrimitiveButtonStyleBuilder : public ui::PrimitiveButtonStyle {
 public:
  using Builder = std::function<ui::View(const ui::PrimitiveButtonStyleConfiguration&)>;
  explicit PrimitiveButtonStyleBuilder(Builder builder) : builder(std::move(builder)) {}

  ui::View makeBody(const ui::PrimitiveButtonStyleConfiguration& configuration) const override {
    return builder(configuration);
  }

  Builder builder;
};

}  // namespace tz
