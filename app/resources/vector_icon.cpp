/*
 * Parses the JSON icon format into a VectorIcon. Small readers check each layer field: they give a
 * default for an absent key and nullopt for a wrong type or an out-of-range value. parseLayer
 * gathers them and rejects the layer if any of them failed. parseVectorIcon rejects the whole icon
 * if its size or any single layer is invalid.
 */
#include "app/resources/vector_icon.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/resources/path_data.h"
#include "foundation/raw_value_table.h"

namespace tz {

namespace {

using nlohmann::json;

std::optional<std::vector<double>> numbers(const json& value, std::size_t minCount,
                                           std::size_t maxCount) {
  // Accepts only an array whose count lies in [minCount, maxCount] and whose elements are all
  // finite numbers.
  if (!value.is_array() || value.size() < minCount || value.size() > maxCount) return std::nullopt;
  std::vector<double> result;
  for (const auto& element : value) {
    if (!element.is_number()) return std::nullopt;
    double number = element.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    result.push_back(number);
  }
  return result;
}

std::optional<IconPaint> paint(const json& layer, const char* key) {
  auto found = layer.find(key);
  // An absent key or a JSON null means no paint, not an error.
  if (found == layer.end() || found->is_null()) return IconPaint{};
  if (!found->is_string()) return std::nullopt;
  const auto& text = found->get_ref<const std::string&>();
  if (text == "primary") return IconPaint{IconPaint::Kind::primary, {}};
  if (text == "secondary") return IconPaint{IconPaint::Kind::secondary, {}};
  // Only "#RRGGBB" (7 characters) or "#RRGGBBAA" (9) reach Color::fromHex.
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  auto color = Color::fromHex(text);
  if (!color) return std::nullopt;
  return IconPaint{IconPaint::Kind::fixed, *color};
}

std::optional<double> number(const json& layer, const char* key, double fallback, double min) {
  auto found = layer.find(key);
  if (found == layer.end()) return fallback;
  if (!found->is_number()) return std::nullopt;
  double value = found->get<double>();
  // A present value below `min` fails, so negative widths, opacities and blurs are refused.
  if (!std::isfinite(value) || value < min) return std::nullopt;
  return value;
}

std::optional<bool> flag(const json& layer, const char* key) {
  auto found = layer.find(key);
  if (found == layer.end()) return false;
  if (!found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::optional<Path> shape(const json& layer) {
  // Every shape key present is counted, so naming two shapes fails even when both are well formed;
  // an unparsable path leaves path empty, which fails as well.
  int shapes = 0;
  std::optional<Path> path;
  if (auto it = layer.find("path"); it != layer.end()) {
    ++shapes;
    if (!it->is_string()) return std::nullopt;
    path = parsePathData(it->get_ref<const std::string&>());
  }
  if (auto it = layer.find("circle"); it != layer.end()) {
    ++shapes;
    auto v = numbers(*it, 3, 3);
    if (!v || (*v)[2] <= 0) return std::nullopt;
    double r = (*v)[2];
    // The circle becomes its bounding square: [12, 12, 5] gives the rect (7, 7, 10, 10).
    path = Path::ellipse(Rect{(*v)[0] - r, (*v)[1] - r, 2 * r, 2 * r});
  }
  if (auto it = layer.find("ellipse"); it != layer.end()) {
    ++shapes;
    auto v = numbers(*it, 4, 4);
    if (!v || (*v)[2] <= 0 || (*v)[3] <= 0) return std::nullopt;
    path = Path::ellipse(Rect{(*v)[0] - (*v)[2], (*v)[1] - (*v)[3], 2 * (*v)[2], 2 * (*v)[3]});
  }
  if (auto it = layer.find("rect"); it != layer.end()) {
    ++shapes;
    auto v = numbers(*it, 4, 5);
    if (!v || (*v)[2] <= 0 || (*v)[3] <= 0) return std::nullopt;
    Rect rect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
    // A fifth value of zero or less gives a plain rectangle.
    path = v->size() == 5 && (*v)[4] > 0 ? Path::roundedRect(rect, (*v)[4]) : Path::rect(rect);
  }
  if (shapes != 1) return std::nullopt;
  return path;
}

constexpr std::pair<IconLineCap, std::string_view> kCaps[] = {
    {IconLineCap::butt, "butt"}, {IconLineCap::round, "round"}, {IconLineCap::square, "square"}};
constexpr std::pair<IconLineJoin, std::string_view> kJoins[] = {
    {IconLineJoin::miter, "miter"}, {IconLineJoin::round, "round"}, {IconLineJoin::bevel, "bevel"}};

// The case `key` names; `fallback` when the key is absent.
template <typename Table>
std::optional<RawValueCase<Table>> named(const json& layer, const char* key,
                                         RawValueCase<Table> fallback, const Table& names) {
  auto found = layer.find(key);
  if (found == layer.end()) return fallback;
  if (!found->is_string()) return std::nullopt;
  return caseIn(names, found->get_ref<const std::string&>());
}

std::optional<IconLayer> parseLayer(const json& value) {
  if (!value.is_object()) return std::nullopt;
  IconLayer layer;
  auto path = shape(value);
  auto fill = paint(value, "fill");
  auto stroke = paint(value, "stroke");
  auto lineWidth = number(value, "lineWidth", 1, 0);
  auto opacity = number(value, "opacity", 1, 0);
  auto blur = number(value, "blur", 0, 0);
  auto lineCap = named(value, "lineCap", IconLineCap::butt, kCaps);
  auto lineJoin = named(value, "lineJoin", IconLineJoin::miter, kJoins);
  // All fields are read first and checked together; any one that failed rejects the layer.
  if (!path || !fill || !stroke || !lineWidth || !opacity || !blur || !lineCap || !lineJoin) {
    return std::nullopt;
  }
  if (fill->isNone() && stroke->isNone()) return std::nullopt;
  // Opacity must lie in [0, 1]; number() has already refused values below 0.
  if (*opacity > 1) return std::nullopt;
  auto evenOdd = flag(value, "evenOdd");
  auto knockout = flag(value, "knockout");
  if (!evenOdd || !knockout) return std::nullopt;
  layer.path = std::move(*path);
  layer.fill = *fill;
  layer.stroke = *stroke;
  layer.lineWidth = *lineWidth;
  layer.lineCap = *lineCap;
  layer.lineJoin = *lineJoin;
  layer.opacity = *opacity;
  layer.blur = *blur;
  layer.evenOdd = *evenOdd;
  layer.knockout = *knockout;
  return layer;
}

}  // namespace

std::optional<VectorIcon> parseVectorIcon(std::string_view text) {
  json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed JSON parses to a discarded value, which fails this check.
  if (!root.is_object()) return std::nullopt;
  auto size = root.find("size");
  auto layers = root.find("layers");
  if (size == root.end() || layers == root.end() || !layers->is_array() || layers->empty()) {
    return std::nullopt;
  }
  auto dimensions = numbers(*size, 2, 2);
  // Both dimensions must be positive.
  if (!dimensions || (*dimensions)[0] <= 0 || (*dimensions)[1] <= 0) return std::nullopt;
  VectorIcon icon;
  icon.size = Size{(*dimensions)[0], (*dimensions)[1]};
  for (const auto& value : *layers) {
    auto layer = parseLayer(value);
    // One bad layer rejects the whole icon rather than being dropped.
    if (!layer) return std::nullopt;
    icon.layers.push_back(std::move(*layer));
  }
  return icon;
}

}  // namespace tz
