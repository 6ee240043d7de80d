/*
 * Draws the app's vector icons as image views at the screen's scale. The colour is resolved for
 * the light or dark scheme before rendering. symbolView looks up a named symbol, sizes it from a
 * font size, applies the weight and draws it through iconView.
 */
#include "chat/messages/icon_views.h"

#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/symbol_weight.h"
#include "uikit/screen.h"

namespace tz {

ui::View iconView(const VectorIcon& icon, const Color& color, ui::ColorScheme scheme,
                  std::optional<Size> size) {
  // Every scheme other than dark renders in the light style.
  const UserInterfaceStyle style =
      scheme == ui::ColorScheme::dark ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
  const Size shown = size.value_or(icon.size);
  const Image image =
      renderIcon(icon, shown, UIScreen::main().scale(), IconPalette(color.resolved(style)), style);
  return ui::Image(image).resizable().frame(shown.width, shown.height);
}

ui::View symbolView(const char* name, double pointSize, const Color& color, ui::ColorScheme scheme,
                    FontWeight weight) {
  const std::optional<VectorIcon> icon = symbolImage(name);
  // A zero height is also refused, because the width below divides by it.
  if (!icon || icon->size.height <= 0) return ui::EmptyView();
  // A symbol stands about as tall as the font's capitals and ascenders.
  const double height = pointSize * 1.1;
  // Example: a 20 by 24 symbol at pointSize 20 gets height 22 and width 20 × 22 / 24 ≈ 18.3,
  // keeping its proportions.
  const Size size{icon->size.width * height / icon->size.height, height};
  return iconView(symbolAtWeight(*icon, weight), color, scheme, size);
}

}  // namespace tz
