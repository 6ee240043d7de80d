#pragma once

#include <string>

#include "swiftui/state.h"
#include "swiftui/view.h"

namespace tz {

// A multi-line editor as tall as its text needs at the offered width, with
// `promt` shown where typing begins while the text is empty, on one line cut
// at its end with an ellipsis. It sets no limits of its own: the caller
// bounds its height with a frame.
struct GrowingTextEditor {
  std::string promt;
  ui::Binding<std::string> text;

  // Insets of the sizing text, where the editor's own text begins.
  static constexpr double kVerticalInset = 9;
  static constexpr double kHorizontalInset = 4;

  ui::View body(ui::Context& context) const;
};

}  // namespace tz
