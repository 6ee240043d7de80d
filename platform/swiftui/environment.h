#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>

#include "graphics/color.h"
#include "graphics/font.h"
#include "swiftui/types.h"
#include "uikit/system_colors.h"

namespace tz::ui {

class ButtonStyle;
class PrimitiveButtonStyle;

// Values a view hands down to everything inside it. Modifiers such as font()
// and foregroundColor() set them for a subtree; bodies read them through
// Context::environment().
struct EnvironmentValues {
  ColorScheme colorScheme = ColorScheme::light;
  // Text drawn without its own font uses this one; the body font when absent.
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<int> lineLimit;
  // Text that does not fit its room shrinks its font down to this part of it.
  double minimumScaleFactor = 1;
  TextAlignmentMode multilineTextAlignment = TextAlignmentMode::leading;
  bool isEnabled = true;
  std::shared_ptr<const ButtonStyle> buttonStyle;
  // When set, it draws buttons and handles their touches instead of buttonStyle.
  std::shared_ptr<const PrimitiveButtonStyle> primitiveButtonStyle;
  // The tint of buttons and controls drawn by the default style.
  Color accentColor = systemBlueColor();
  // Closes the sheet or cover the view is presented in; does nothing elsewhere.
  std::function<void()> dismiss = [] {};

  // The default text font.
  static Font bodyFont() { return Font::systemFont(17); }
  Font resolvedFont() const { return font.value_or(bodyFont()); }
  UserInterfaceStyle interfaceStyle() const {
    return colorScheme == ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  }
  // A colour resolved for the colour scheme.
  Color resolve(const Color& color) const { return color.resolved(interfaceStyle()); }
  // The text colour: the foreground colour, else the label colour of the scheme.
  Color primaryColor() const {
    if (foregroundColor) return resolve(*foregroundColor);
    return colorScheme == ColorScheme::dark ? Color::white() : Color::black();
  }

  // Custom values by key type K (K::Value, static K::defaultValue()).
  template <typename K>
  typename K::Value get() const {
    if (!custom_) return K::defaultValue();
    auto found = custom_->find(std::type_index(typeid(K)));
    if (found == custom_->end()) return K::defaultValue();
    return std::any_cast<typename K::Value>(found->second);
  }
  template <typename K>
  void set(typename K::Value value) {
    auto changed =
        custom_ ? std::make_shared<CustomValues>(*custom_) : std::make_shared<CustomValues>();
    (*changed)[std::type_index(typeid(K))] = std::move(value);
    custom_ = std::move(changed);
  }

 private:
  // Shared between copies (the environment is copied at every level of the
  // tree) and copied when one of them sets a value.
  using CustomValues = std::map<std::type_index, std::any>;
  std::shared_ptr<const CustomValues> custom_;
};

}  // namespace tz::ui
