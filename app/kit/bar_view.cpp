/*
 * Lays out a bar's content with insets, an optional fixed height and full width, over a
 * zero-spacing stack of blur, tint and an optional divider. The opacity scales the blur radius and
 * fades the tint and the divider together, while the content stays unfaded.
 */
#include "app/kit/bar_view.h"

#include <limits>
#include <utility>
#include <vector>

#include "utils/swiftui/backdrop_blur_view.h"

namespace tz {

BarView::BarView(std::optional<double> height, Color background, double backgroundBlur,
                 double backgroundOpacity, BarViewSeparator separator, EdgeInsets contentInsets,
                 ui::View content)
    : height(height),
      background(std::move(background)),
      backgroundBlur(backgroundBlur),
      backgroundOpacity(backgroundOpacity, ClosedRange<double>{0, 1}),
      separator(separator),
      contentInsets(contentInsets),
      content(std::move(content)) {}

ui::View BarView::body(ui::Context&) const {
  const double opacity = backgroundOpacity.wrappedValue();
  ui::View bar = ui::ZStack({content}).padding(contentInsets);
  if (height) bar = bar.frame(std::nullopt, *height);
  // An infinite maximum width makes the bar span whatever width it is offered.
  bar = bar.frame(ui::FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity()});

  std::vector<ui::View> backdrop;
  if (separator == BarViewSeparator::top) backdrop.push_back(ui::Divider().opacity(opacity));
  // The blur radius scales with opacity: a blur of 20 at opacity 0.5 gives 10.
  backdrop.push_back(backdropBlur(backgroundBlur * opacity, true)
                         .allowsHitTesting(false)
                         .background(ui::View(background).opacity(opacity).ignoresSafeArea())
                         .ignoresSafeArea());
  if (separator == BarViewSeparator::bottom) backdrop.push_back(ui::Divider().opacity(opacity));
  // The divider goes above or below the blur depending on the separator; with none, the stack
  // holds only the blur.
  return bar.background(ui::VStack(0, std::move(backdrop)));
}

}  // namespace tz
