/*
 * Draws content on a background clipped to a white rounded body stacked over the arrow image. The
 * bottom is padded by the arrow height so the content stays within the body.
 */
#include "app/kit/bubble_view.h"

#include "app/resources/image_assets.h"

namespace tz {

namespace {
constexpr const char* kArrowAsset = "bubble-bottom-arrow";
}  // namespace

ui::View BubbleView::body(ui::Context&) const {
  (void)ImageAsset::image(kArrowAsset);  // a missing asset stops the program
  const ui::View shape = ui::VStack(
      0, {ui::RoundedRectangle(10, ui::RoundedCornerStyle::continuous).fill(Color::white()),
          ui::Image(kArrowAsset).frame(std::nullopt, arrowHeight, ui::Alignment::top())});
  return content.padding(insets)
      .padding(ui::Edges(ui::Edge::bottom), arrowHeight)
      .background(background.mask(shape));
}

}  // namespace tz
