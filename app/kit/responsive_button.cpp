/*
 * Implements the pressable button and its two stock looks. body keeps a pressed flag in view
 * state, and one press gesture both sets the flag and plays the haptic. The flag drives the scale
 * and the opacity. filled and gradientCapsule style the configuration's label and then share one
 * button builder. The style draws the label unchanged with its own fields.
 */
#include "app/kit/responsive_button.h"

#include <limits>
#include <utility>

#include "app/haptics/haptics.h"
#include "uikit/system_colors.h"
#include "utils/swiftui/view_helpers.h"

namespace tz {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

ResponsiveButton standardButton(const ui::PrimitiveButtonStyleConfiguration& configuration,
                                ui::View label) {
  // A default style supplies the stock feel: the selection haptic, scale 0.985, full opacity and a
  // 0.15-second ease-in-out.
  const ResponsiveButtonStyle standard;
  return ResponsiveButton{configuration.trigger, std::move(label),        standard.feedback,
                          standard.pressedScale, standard.pressedOpacity, standard.pressAnimation};
}

}  // namespace

void playOnPress(bool pressing, const HapticEvent& event) {
  if (!pressing) return;
  if (const auto haptics = appHaptics()) haptics->play(event);
}

ui::View ResponsiveButton::body(ui::Context& context) const {
  ui::State<bool> pressed = context.state(false);
  const bool isPressed = *pressed;

  ui::GestureHandler press;
  press.kind = ui::GestureHandler::Kind::press;
  // Holding for a full second ends the press without a tap. Moving more than 10 points keeps it
  // pressed, but `action` then does not run.
  press.minimumDuration = kLongPressDuration;
  press.maximumDistance = kTapSlop;
  press.action = [action = action] {
    if (action) action();
  };
  // Each start and end of a press updates the state, which re-renders the button. The haptic plays
  // only on a start, and only when `feedback` is set.
  press.pressingChanged = [pressed, feedback = feedback](bool pressing) {
    pressed.set(pressing);
    if (pressing && feedback) playOnPress(true, *feedback);
  };

  // The rectangle content shape makes the label's whole bounds touchable, including its
  // transparent parts. The animation runs only when the pressed flag changes.
  return label.contentShape(ui::Rectangle())
      .scaleEffect(isPressed ? pressedScale : 1.0, ui::UnitPoint::center())
      .opacity(isPressed ? pressedOpacity : 1.0)
      .animation(pressAnimation, isPressed)
      .gestureHandlers({std::move(press)});
}

ResponsiveButton ResponsiveButton::filled(
    const ui::PrimitiveButtonStyleConfiguration& configuration, const Font& font,
    const Color& foreground, const Color& background, double cornerRadius) {
  // The frame grows first so the background fills the whole button, and the clip comes last so the
  // background's corners are rounded as well.
  ui::View label =
      configuration.label.font(font)
          .foregroundColor(foreground)
          .frame(ui::FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity})
          .background(ui::View(background).ignoresSafeArea())
          .clipShape(ui::RoundedRectangle(cornerRadius, ui::RoundedCornerStyle::continuous));
  return standardButton(configuration, std::move(label));
}

ResponsiveButton ResponsiveButton::gradientCapsule(
    const ui::PrimitiveButtonStyleConfiguration& configuration, const std::optional<Size>& size) {
  // The end point is at twice the width, so the colour ramp runs on past the label's right edge.
  const ui::LinearGradient gradient({systemOrangeColor(), systemYellowColor()}, ui::UnitPoint{0, 1},
                                    ui::UnitPoint{2, 0});
  ui::View label = frame(configuration.label.foregroundColor(Color::white())
                             .font(Font::systemFont(16, FontWeight::bold)),
                         size)
                       .background(ui::View(gradient).ignoresSafeArea())
                       .clipShape(ui::Capsule());
  return standardButton(configuration, std::move(label));
}

ui::View ResponsiveButtonStyle::makeBody(
    const ui::PrimitiveButtonStyleConfiguration& configuration) const {
  // The configuration's label is used as given, with no font, colour or frame added.
  return ResponsiveButton{configuration.trigger, configuration.label, feedback,
                          pressedScale,          pressedOpacity,      pressAnimation};
}

}  // namespace tz
