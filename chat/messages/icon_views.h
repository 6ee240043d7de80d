#pragma once

#include "app/resources/vector_icon.h"
#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// An icon of the app drawn in one colour at `size` points (its own size when
// absent), for the screen's scale and the colour scheme.
ui::View iconView(const VectorIcon& icon, const Color& color, ui::ColorScheme scheme,
                  std::optional<Size> size = std::nullopt);

// A symbol of the app's symbol set drawn as tall as a font of `pointSize`, at
// `weight`; nothing when the set has no such symbol.
ui::View symbolView(const char* name, double pointSize, const Color& color, ui::ColorScheme scheme,
                    FontWeight weight = FontWeight::regular);

}  // namespace tz
