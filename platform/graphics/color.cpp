/*
 * Builds and converts RGBA colours whose components are clamped into 0..1, with NaN becoming 0.
 * They convert from packed RGB, HSB and hex text, and back to HSB and hex. A dynamic colour holds
 * a shared provider that is asked per interface style. Its stored components cache the provider's
 * unspecified answer, and resolved returns a colour without a provider. Equality compares
 * providers by identity whenever either side is dynamic.
 */
#include "graphics/color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tz {
namespace {

double clampUnit(double value) {
  // NaN fails every comparison in clamp, so it is mapped to 0 first.
  if (std::isnan(value)) return 0;
  return std::clamp(value, 0.0, 1.0);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Rounds to the nearest byte: 0.5 gives lround(127.5) = 128.
int toByte(double unit) { return static_cast<int>(std::lround(clampUnit(unit) * 255)); }

}  // namespace

Color::Color(double red, double green, double blue, double alpha)
    : red_(clampUnit(red)),
      green_(clampUnit(green)),
      blue_(clampUnit(blue)),
      alpha_(clampUnit(alpha)) {}

Color Color::fromRGB(std::uint32_t rgb, double alpha) {
  // 0xFF8000 gives 255, 128 and 0 over 255, which is 1, about 0.502, and 0.
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Color::fromHSBA(const HSBA& hsba) {
  const double s = clampUnit(hsba.saturation);
  const double v = clampUnit(hsba.brightness);
  // Hue wraps into [0, 1): 1.25 becomes 0.25 and -0.25 becomes 0.75. A non-finite hue becomes 0.
  double h = std::isfinite(hsba.hue) ? hsba.hue - std::floor(hsba.hue) : 0;
  h *= 6;
  // Six sectors of the hue circle; % 6 turns an h that rounds up to 6 back into sector 0. For hue
  // 0.25 with s = v = 1, h is 1.5, so sector 1 and f 0.5 give (q, v, p) = (0.5, 1, 0).
  const int sector = static_cast<int>(h) % 6;
  const double f = h - std::floor(h);
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0:
      return {v, t, p, hsba.alpha};
    case 1:
      return {q, v, p, hsba.alpha};
    case 2:
      return {p, v, t, hsba.alpha};
    case 3:
      return {p, q, v, hsba.alpha};
    case 4:
      return {t, p, v, hsba.alpha};
    default:
      return {v, p, q, hsba.alpha};
  }
}

HSBA Color::hsba() const {
  const double maxC = std::max({red_, green_, blue_});
  const double minC = std::min({red_, green_, blue_});
  const double delta = maxC - minC;
  HSBA out;
  out.alpha = alpha_;
  out.brightness = maxC;
  // For black, saturation is 0. For any grey, hue is left as HSBA initialises it.
  out.saturation = maxC > 0 ? delta / maxC : 0;
  if (delta > 0) {
    double h;
    if (maxC == red_) {
      h = (green_ - blue_) / delta;
    } else if (maxC == green_) {
      h = 2 + (blue_ - red_) / delta;
    } else {
      h = 4 + (red_ - green_) / delta;
    }
    h /= 6;
    // A red maximum with blue above green gives a negative h: (1, 0, 0.5) gives -0.5 / 6, which
    // wraps to about 0.917.
    if (h < 0) h += 1;
    out.hue = h;
  }
  return out;
}

std::optional<Color> Color::fromHex(const std::string& text) {
  std::string digits = text;
  if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
  int values[8];
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // More than eight digits is rejected before values could be written past its end.
    if (i >= 8) return std::nullopt;
    values[i] = hexDigit(digits[i]);
    if (values[i] < 0) return std::nullopt;
  }
  switch (digits.size()) {
    case 3:
    case 4: {
      // Short forms divide each digit by 15, so F gives 1.0 and 8 gives about 0.533.
      const double a = digits.size() == 4 ? values[3] / 15.0 : 1.0;
      return Color(values[0] / 15.0, values[1] / 15.0, values[2] / 15.0, a);
    }
    case 6:
    case 8: {
      // Each digit pair forms one byte: 80 gives 128/255.
      auto byteAt = [&](int i) { return (values[2 * i] * 16 + values[2 * i + 1]) / 255.0; };
      const double a = digits.size() == 8 ? byteAt(3) : 1.0;
      return Color(byteAt(0), byteAt(1), byteAt(2), a);
    }
    default:
      return std::nullopt;
  }
}

Color Color::dynamic(Provider provider) {
  Color out;
  if (!provider) return out;
  out.provider_ = std::make_shared<const Provider>(std::move(provider));
  // The stored components cache the unspecified-style answer for callers that read them without
  // resolving.
  const Color base = out.resolved(UserInterfaceStyle::unspecified);
  out.red_ = base.red_;
  out.green_ = base.green_;
  out.blue_ = base.blue_;
  out.alpha_ = base.alpha_;
  return out;
}

Color Color::dynamic(const Color& dark, const Color& light) {
  return dynamic([dark, light](UserInterfaceStyle style) {
    return style == UserInterfaceStyle::dark ? dark : light;
  });
}

Color Color::resolved(UserInterfaceStyle style) const {
  if (!provider_) return *this;
  // Chains of dynamic answers are followed for up to 8 steps, stopping early when an answer
  // carries this same provider. The provider is then dropped, leaving that answer's cached
  // components.
  Color answer = (*provider_)(style);
  // A provider that answers another dynamic colour is followed a few steps;
  // a provider that answers itself cannot loop forever.
  for (int depth = 0; answer.provider_ && depth < 8; ++depth) {
    if (answer.provider_ == provider_) break;
    answer = (*answer.provider_)(style);
  }
  answer.provider_.reset();
  return answer;
}

Color Color::withAlphaComponent(double alpha) const {
  // A static colour just swaps its alpha, which the constructor clamps. A dynamic one wraps its
  // provider so the alpha is applied after each style resolves.
  if (!provider_) return {red_, green_, blue_, alpha};
  auto provider = provider_;
  return dynamic([provider, alpha](UserInterfaceStyle style) {
    Color c = (*provider)(style).resolved(style);
    return c.withAlphaComponent(alpha);
  });
}

std::string Color::hexString(bool includeAlpha) const {
  // Ten bytes hold the hash sign, eight hex digits and the terminator, and toByte keeps each value
  // to two digits.
  char buffer[10];
  if (includeAlpha) {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", toByte(red_), toByte(green_),
                  toByte(blue_), toByte(alpha_));
  } else {
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", toByte(red_), toByte(green_),
                  toByte(blue_));
  }
  return buffer;
}

bool operator==(const Color& a, const Color& b) {
  // Dynamic colours are equal only when they share one provider object, so two providers made
  // separately never compare equal.
  if (a.provider_ || b.provider_) return a.provider_ == b.provider_;
  return a.red_ == b.red_ && a.green_ == b.green_ && a.blue_ == b.blue_ && a.alpha_ == b.alpha_;
}

}  // namespace tz
