/*
 * Shows a spinner scaled 1.25 times, with an optional title below, centred over a background at
 * 75% opacity that fills the safe areas.
 */
#include "app/kit/loading_view.h"

#include <vector>

#include "app/resources/asset_symbols.h"
#include "uikit/label.h"

namespace tz {

ui::View LoadingView::body(ui::Context&) const {
  std::vector<ui::View> spinner{
      ui::ProgressView().foregroundColor(labelColor()).scaleEffect(1.25, ui::UnitPoint::center())};
  // With no title, the stack holds only the spinner.
  if (title) {
    spinner.push_back(ui::Text(*title)
                          .font(Font::systemFont(15, FontWeight::medium))
                          .foregroundColor(labelColor()));
  }
  return ui::ZStack(
      {ui::View(AssetSymbols::backgroundPrimary().color()).opacity(0.75).ignoresSafeArea(),
       ui::VStack(ui::HorizontalAlignment::center, 10.0, std::move(spinner))});
}

}  // namespace tz
