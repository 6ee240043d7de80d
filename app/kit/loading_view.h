#pragma once

#include <optional>
#include <string>

#include "swiftui/view.h"

namespace tz {

// A full-screen loading state: a dimmed backdrop with a spinner and, when
// given, a caption under it.
struct LoadingView {
  std::optional<std::string> title;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
