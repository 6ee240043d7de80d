#pragma once

#include <optional>

#include "app/resources/vector_icon.h"
#include "graphics/canvas.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

namespace tz {

// The colours an icon is drawn with: one tint, or a palette of two.
struct IconPalette {
  IconPalette() = default;
  IconPalette(Color primary, std::optional<Color> secondary = std::nullopt)
      : primary(std::move(primary)), secondary(std::move(secondary)) {}

  Color primary = Color::black();
  std::optional<Color> secondary;  // none draws in one tint
};

// Draws the icon stretched to `size` points at `scale` pixels per point.
// Dynamic colours are resolved for `style`. In one tint, "primary" and
// "secondary" layers take the tint and knockout layers erase what lies under
// them; with a palette, "secondary" layers take the second colour and
// knockout layers are painted. A blurred layer is blurred within the image.
// An empty image (no bitmap) when the pixel size is not positive.
Image renderIcon(const VectorIcon& icon, Size size, double scale, const IconPalette& palette,
                 UserInterfaceStyle style = UserInterfaceStyle::unspecified);

// The same at the icon's own size.
Image renderIcon(const VectorIcon& icon, double scale, const IconPalette& palette,
                 UserInterfaceStyle style = UserInterfaceStyle::unspecified);

// How an icon's lines end and turn, as the canvas draws them.
LineCap lineCapOf(IconLineCap cap);
LineJoin lineJoinOf(IconLineJoin join);

}  // namespace tz
