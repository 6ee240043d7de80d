#pragma once

#include <functional>
#include <memory>

#include "swiftui/view.h"

namespace tz::ui {

struct ButtonStyleConfiguration {
  View label;
  bool isPressed = false;
};

// How a button draws its label, pressed or not. Set for a subtree with
// View::buttonStyle(); the body is evaluated again when the press changes.
class ButtonStyle {
 public:
  virtual ~ButtonStyle() = default;
  virtual View makeBody(const ButtonStyleConfiguration& configuration) const = 0;
};

struct PrimitiveButtonStyleConfiguration {
  View label;
  // Runs the button's action.
  std::function<void()> trigger;
};

// Draws a button and decides itself when it fires: the body gets the label
// and a trigger, and the button adds no touch handling of its own.
class PrimitiveButtonStyle {
 public:
  virtual ~PrimitiveButtonStyle() = default;
  virtual View makeBody(const PrimitiveButtonStyleConfiguration& configuration) const = 0;
};

// The label as it is, pressed or not.
class PlainButtonStyle : public ButtonStyle {
 public:
  View makeBody(const ButtonStyleConfiguration& configuration) const override;
  static std::shared_ptr<const ButtonStyle> shared();
};

// The label in the accent colour, faded while pressed or disabled.
class DefaultButtonStyle : public ButtonStyle {
 public:
  View makeBody(const ButtonStyleConfiguration& configuration) const override;
  static std::shared_ptr<const ButtonStyle> shared();
};

}  // namespace tz::ui
