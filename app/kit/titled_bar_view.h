#pragma once

#include <optional>
#include <string>

#include "app/kit/bar_view.h"
#include "graphics/color.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"

namespace tz {

// A bar with a heavy title laid over a row of content (a close button...).
// The title is placed in the whole bar, whatever the row holds.
struct TitledBarView {
  std::string title;
  double titleSize = 17;
  ui::Alignment titleAlignment;
  EdgeInsets titleInsets;
  std::optional<double> height;
  Color background;
  double backgroundBlur = 0;
  double backgroundOpacity = 1;
  BarViewSeparator separator = BarViewSeparator::none;
  EdgeInsets contentInsets;
  ui::View content;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
