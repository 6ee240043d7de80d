#pragma once

#include <optional>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "swiftui/view.h"
#include "utils/swiftui/clamped.h"

namespace tz {

// Where a bar draws its divider.
enum class BarViewSeparator { none, top, bottom };

// A full-width bar over a blurred, tinted backdrop with an optional
// divider. The tint, blur and divider fade together with the opacity; the
// content does not. The backdrop reaches into the safe areas.
struct BarView {
  std::optional<double> height;
  Color background;
  double backgroundBlur = 0;
  Clamped<double> backgroundOpacity;
  BarViewSeparator separator = BarViewSeparator::none;
  EdgeInsets contentInsets;
  ui::View content;

  BarView(std::optional<double> height, Color background, double backgroundBlur,
          double backgroundOpacity, BarViewSeparator separator, EdgeInsets contentInsets,
          ui::View content);

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
