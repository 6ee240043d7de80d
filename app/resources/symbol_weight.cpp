/*
 * Derives other font weights from a symbol drawn at regular weight. Each layer's line width is
 * scaled by a per-weight factor, and above regular weight, filled shapes get an outline in their
 * own paint.
 */
#include "app/resources/symbol_weight.h"

namespace tz {
namespace {

// Line width against the regular weight.
double strokeFactor(FontWeight weight) {
  switch (weight) {
    case FontWeight::ultraLight:
      return 0.45;
    case FontWeight::thin:
      return 0.6;
    case FontWeight::light:
      return 0.8;
    case FontWeight::regular:
      return 1;
    case FontWeight::medium:
      return 1.15;
    case FontWeight::semibold:
      return 1.3;
    case FontWeight::bold:
      return 1.45;
    case FontWeight::heavy:
      return 1.7;
    case FontWeight::black:
      return 1.9;
  }
  // Reached only for a weight outside the listed cases, which keeps the regular look.
  return 1;
}

}  // namespace

VectorIcon symbolAtWeight(const VectorIcon& symbol, FontWeight weight) {
  const double factor = strokeFactor(weight);
  if (factor == 1) return symbol;
  // The set's regular line: 2 points in a 24-point symbol.
  const double regularLine = symbol.size.height / 12;
  VectorIcon weighted = symbol;
  for (IconLayer& layer : weighted.layers) {
    if (layer.blur > 0) continue;
    if (!layer.stroke.isNone()) {
      layer.lineWidth *= factor;
    } else if (!layer.fill.isNone() && !layer.knockout && factor > 1) {
      layer.stroke = layer.fill;
      // Bold in a 24-point symbol: 2 * (1.45 - 1) = 0.9, which adds 0.45 on each side, as widening
      // a 2-point line to 2.9 does.
      layer.lineWidth = regularLine * (factor - 1);
      layer.lineJoin = IconLineJoin::round;
    }
  }
  return weighted;
}

}  // namespace tz
