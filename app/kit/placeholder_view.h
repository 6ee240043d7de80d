#pragma once

#include <optional>
#include <string>

#include "swiftui/view.h"

namespace tz {

// The empty state of a list: the icon, a bold title and an optional message,
// stacked and centred in all the space offered.
struct PlaceholderView {
  ui::View icon;
  std::string title;
  std::optional<std::string> message;
  double spacing = 0;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
