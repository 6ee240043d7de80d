#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tz {

// The appearance a dynamic colour is resolved for.
enum class UserInterfaceStyle { unspecified, light, dark };

struct HSBA {
  double hue = 0;  // 0..1, a full turn
  double saturation = 0;
  double brightness = 0;
  double alpha = 1;

  friend bool operator==(const HSBA&, const HSBA&) = default;
};

// A colour in sRGB with components 0..1 (straight alpha). Components outside
// 0..1 are clamped; NaN reads as 0. A dynamic colour carries a provider that
// picks a fixed colour per style; its own components are those it resolves to
// for the unspecified style.
class Color {
 public:
  using Provider = std::function<Color(UserInterfaceStyle)>;

  Color() = default;
  Color(double red, double green, double blue, double alpha = 1);

  static Color white(double white, double alpha = 1) { return {white, white, white, alpha}; }
  static Color fromHSBA(const HSBA& hsba);
  // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA", the '#' optional, either case;
  // nothing for any other text.
  static std::optional<Color> fromHex(const std::string& text);
  // A colour from 0xRRGGBB and an alpha.
  static Color fromRGB(std::uint32_t rgb, double alpha = 1);
  // A dynamic colour; the provider answers a colour for each style (a dynamic
  // answer is resolved again for the same style).
  static Color dynamic(Provider provider);
  // The dark colour for the dark style, the light one for every other style.
  static Color dynamic(const Color& dark, const Color& light);

  static Color clear() { return {0, 0, 0, 0}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }

  double red() const { return red_; }
  double green() const { return green_; }
  double blue() const { return blue_; }
  double alpha() const { return alpha_; }
  HSBA hsba() const;

  bool isDynamic() const { return provider_ != nullptr; }
  // The fixed colour for a style; a fixed colour resolves to itself.
  Color resolved(UserInterfaceStyle style) const;

  Color withAlphaComponent(double alpha) const;

  // "#RRGGBB", or "#RRGGBBAA" when `includeAlpha`; upper case.
  std::string hexString(bool includeAlpha = false) const;

  // Fixed colours are equal by components; dynamic ones only when they share
  // the same provider.
  friend bool operator==(const Color& a, const Color& b);

 private:
  double red_ = 0;
  double green_ = 0;
  double blue_ = 0;
  double alpha_ = 0;
  std::shared_ptr<const Provider> provider_;
};

}  // namespace tz
