#pragma once

#include <optional>
#include <string>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// An icon of the app drawn into pixels: an image of the catalogue (assets,
// images, flags) or, with `symbol`, a symbol image; tinted with `tint`
// resolved for `style`, `size` points (the picture's own size when none), its
// lines at the font weight `weight`. Nothing for an unknown name.
ui::View scanIcon(const std::string& name, bool symbol, const Color& tint,
                  std::optional<Size> size = std::nullopt,
                  UserInterfaceStyle style = UserInterfaceStyle::light,
                  FontWeight weight = FontWeight::regular);

}  // namespace tz
