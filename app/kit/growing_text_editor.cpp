#include "app/kit/growing_text_editor.h"

#include <limits>
#include <optional>

#include "uikit/system_colors.h"

namespace tz {

ui::View GrowingTextEditor::body(ui::Context& context) const {
  const std::string current = text.get();
  const bool empty = current.empty();
  // An invisible copy of the text sizes the stack; the editor fills it. The
  // prompt stays on one line, cut at its end with an ellipsis.
  const std::optional<int> lines = empty ? 1 : context.environment().lineLimit;
  const ui::View sizing =
      ui::Text(empty ? promt : current)
          .lineLimit(lines)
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
