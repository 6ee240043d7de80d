#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "graphics/geometry.h"
#include "utils/core/hashing.h"

namespace tz {

// How a number type converts to and from the floating type of geometry.
template <typename T>
struct MeasurableTraits;

template <>
struct MeasurableTraits<double> {
  static double cgFloat(double value) { return value; }
  static double fromCGFloat(double value) { return value; }
};

template <>
struct MeasurableTraits<float> {
  static double cgFloat(float value) { return value; }
  static float fromCGFloat(double value) { return static_cast<float>(value); }
};

// Truncated towards zero; not-a-number gives 0 and values beyond the integer
// range give its nearest limit.
template <>
struct MeasurableTraits<std::int64_t> {
  static double cgFloat(std::int64_t value) { return static_cast<double>(value); }
  static std::int64_t fromCGFloat(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (value >= limit) return std::numeric_limits<std::int64_t>::max();
    if (value < -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
  }
};

template <typename T>
concept Measurable = std::totally_ordered<T> && requires(T value, double number) {
  { MeasurableTraits<T>::cgFloat(value) } -> std::same_as<double>;
  { MeasurableTraits<T>::fromCGFloat(number) } -> std::same_as<T>;
};

template <Measurable T>
double cgFloat(T value) {
  return MeasurableTraits<T>::cgFloat(value);
}

template <Measurable T>
T fromCGFloat(double value) {
  return MeasurableTraits<T>::fromCGFloat(value);
}

// The product computed in floating point and converted back.
template <Measurable T>
T product(T a, T b) {
  return fromCGFloat<T>(cgFloat(a) * cgFloat(b));
}

namespace core {

// A width and a height of any measurable number type. The width/height
// constructor raises negative dimensions to zero; the other ways in keep the
// numbers as they are.
template <Measurable T>
struct Size {
  T width = fromCGFloat<T>(0);
  T height = fromCGFloat<T>(0);

  Size() = default;
  Size(T width, T height)
      : width(std::max(fromCGFloat<T>(0), width)), height(std::max(fromCGFloat<T>(0), height)) {}
  explicit Size(const tz::Size& size)
      : width(fromCGFloat<T>(size.width)), height(fromCGFloat<T>(size.height)) {}

  static Size zero() { return Size(); }

  tz::Size cgSize() const { return {cgFloat(width), cgFloat(height)}; }

  // Each dimension times the factor; a negative factor gives a zero size.
  Size scaled(T factor) const {
    return Size(fromCGFloat<T>(cgFloat(width) * cgFloat(factor)),
                fromCGFloat<T>(cgFloat(height) * cgFloat(factor)));
  }

  friend Size operator*(const Size& size, T factor) { return size.scaled(factor); }
  friend bool operator==(const Size&, const Size&) = default;
};

template <Measurable T>
void to_json(nlohmann::json& json, const Size<T>& size) {
  json = {{"width", size.width}, {"height", size.height}};
}

template <Measurable T>
void from_json(const nlohmann::json& json, Size<T>& size) {
  json.at("width").get_to(size.width);
  json.at("height").get_to(size.height);
}

}  // namespace core
}  // namespace tz

template <tz::Measurable T>
struct std::hash<tz::core::Size<T>> {
  std::size_t operator()(const tz::core::Size<T>& size) const {
    std::size_t seed = 0;
    tz::hashCombine(seed, std::hash<T>()(size.width));
    tz::hashCombine(seed, std::hash<T>()(size.height));
    return seed;
  }
};
