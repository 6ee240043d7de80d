/*
 * Renders a catalogue or symbol image into a bitmap at a given weight and tint, then shows it
 * framed at its point size.
 */
#include "scan/style/scan_icon.h"

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/symbol_weight.h"

namespace tz {

namespace {
// A 20-point icon is drawn at 60 pixels a side, then framed back down to 20 points.
constexpr double kPixelsPerPoint = 3;
}  // namespace

ui::View scanIcon(const std::string& name, bool symbol, const Color& tint, std::optional<Size> size,
                  UserInterfaceStyle style, FontWeight weight) {
  const auto icon = symbol ? symbolImage(name) : namedImage(name);
  if (!icon) return ui::EmptyView();
  const Size shown = size.value_or(icon->size);
  const Image pixels = renderIcon(symbolAtWeight(*icon, weight), shown, kPixelsPerPoint,
                                  IconPalette(tint.resolved(style)), style);
  return ui::Image(pixels).resizable().frame(shown.width, shown.height);
}

}  // namespace tz
