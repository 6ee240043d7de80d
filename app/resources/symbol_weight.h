#pragma once

#include "app/resources/vector_icon.h"
#include "graphics/font.h"

namespace tz {

// A symbol of the app's set (drawn at the regular weight) at another font
// weight: its lines, cut-out ones included, thicken or thin in proportion,
// and for the heavier weights its filled shapes gain an outline of their own
// paint that widens them as much as a line widens on each side. Filled
// cut-outs (knockout) and blurred layers stay as they are.
VectorIcon symbolAtWeight(const VectorIcon& symbol, FontWeight weight);

}  // namespace tz
