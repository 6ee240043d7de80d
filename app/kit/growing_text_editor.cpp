#include "app/kit/growing_text_editor.h"

#include <limits>

#include "uikit/system_colors.h"

namespace tz {

ui::View GrowingTextEditor::body(ui::Context&) const {
  const std::string current = text.get();
  const bool empty = current.empty();
  // An invisible copy of the text sizes the stack; the editor fills it.
  const ui::View sizing =
      ui::Text(empty ? promt : current)
          .padding(EdgeInsets{kVerticalInset, kHorizontalInset, kVerticalInset, kHorizontalInset})
          .opacity(empty ? 1 : 0)
          .foregroundColor(tertiaryLabelColor())
          .allowsHitTesting(false)
          .frame(ui::FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                   .alignment = ui::Alignment::leading()})
          .layoutPriority(1);
  return ui::ZStack(
      {ui::TextEditor(text).multilineTextAlignment(ui::TextAlignmentMode::leading), sizing});
}

}  // namespace tz
