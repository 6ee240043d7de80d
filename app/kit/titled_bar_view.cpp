/*
 * Composes a bar whose heavy, single-line title is stacked on top of the content row. Both are
 * handed to BarView along with the bar's size, background and separator settings.
 */
#include "app/kit/titled_bar_view.h"

#include <limits>

#include "uikit/label.h"

namespace tz {

ui::View TitledBarView::body(ui::Context&) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const ui::View row = ui::HStack(ui::VerticalAlignment::center, 15.0, {content});
  const ui::View titleView =
      ui::Text(title)
          .foregroundColor(labelColor())
          .font(Font::systemFont(titleSize, FontWeight::heavy))
          .lineLimit(1)
          .frame(ui::FlexibleFrame{
              .maxWidth = kInfinity, .maxHeight = kInfinity, .alignment = titleAlignment})
          .padding(titleInsets);
  // In the ZStack the title sits over the row. Because its frame expands to the whole bar,
  // titleAlignment places it relative to the bar and not to the row.
  return BarView(height, background, backgroundBlur, backgroundOpacity, separator, contentInsets,
                 ui::ZStack({row, titleView}));
}

}  // namespace tz
