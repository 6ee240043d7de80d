/*
 * Builds a list's empty state: the icon, then the title in heavy 24-point label colour, then the
 * message in regular 17-point secondary colour only when one is set, stacked centred with
 * `spacing` between them.
 */
#include "app/kit/placeholder_view.h"

#include <limits>
#include <vector>

#include "app/resources/asset_symbols.h"
#include "uikit/label.h"

namespace tz {

ui::View PlaceholderView::body(ui::Context&) const {
  std::vector<ui::View> children{
      icon,
      ui::Text(title).foregroundColor(labelColor()).font(Font::systemFont(24, FontWeight::heavy))};
  if (message) {
    children.push_back(ui::Text(*message)
                           .foregroundColor(AssetSymbols::foregroundSecondaryMeadow().color())
                           .font(Font::systemFont(17, FontWeight::regular)));
  }
  // Infinite maxima let the stack take all the space it is offered, and the frame's default
  // centring keeps the content in the middle of it.
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  return ui::VStack(ui::HorizontalAlignment::center, spacing, std::move(children))
      .frame(ui::FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity});
}

}  // namespace tz
