/*
 * Lays out an error screen as two layers. One is a padded, centred stack of the icon, a heavy
 * one-line title and a secondary message. The other is a filled button pinned to the bottom. The
 * button's style comes from a closure that renders each configuration as a filled responsive
 * button in the accent colour.
 */
#include "app/kit/error_view.h"

#include <limits>
#include <memory>

#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "uikit/label.h"
#include "uikit/system_colors.h"
#include "utils/swiftui/view_helpers.h"

namespace tz {

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}  // namespace

ui::View ErrorView::body(ui::Context&) const {
  // The message is given the full width, so its centred alignment applies across all its lines,
  // and 30 points of padding surround the whole stack.
  const ui::View texts = ui::VStack(ui::HorizontalAlignment::center, spacing,
                                    {icon,
                                     ui::Text(title)
                                         .foregroundColor(labelColor())
                                         .font(Font::systemFont(24, FontWeight::heavy))
                                         .lineLimit(1),
                                     ui::Text(message)
                                         .foregroundColor(secondaryLabelColor())
                                         .font(Font::systemFont(17, FontWeight::regular))
                                         .multilineTextAlignment(ui::TextAlignmentMode::center)
                                         .frame(ui::FlexibleFrame{.maxWidth = kInfinity})})
                             .padding(30);

  // The accent is read once per body and captured by value in the style closure.
  const Color accent = AssetSymbols::accentBlue().color();
  auto style = std::make_shared<PrimitiveButtonStyleBuilder>(
      [accent](const ui::PrimitiveButtonStyleConfiguration& configuration) {
        return ui::View(ResponsiveButton::filled(
            configuration, Font::systemFont(16, FontWeight::heavy), Color::white(), accent, 22.5));
      });
  // The helper frame is given 270x45, and a flexible frame then caps the width at 400. The padding
  // puts the button 25 points from the top and sides and 50 above the bottom.
  const ui::View button =
      frame(ui::Button(ui::Text(actionTitle), action), Size{270, 45})
          .frame(ui::FlexibleFrame{.maxWidth = 400})
          .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(style)))
          .padding(ui::Edges(ui::Edge::top) | ui::Edge::leading | ui::Edge::trailing, 25)
          .padding(ui::Edges(ui::Edge::bottom), 50);

  // The spacer pushes the button to the bottom of its own stack, while the texts stay centred in
  // the other layer.
  return ui::ZStack(
      {texts, ui::VStack(ui::HorizontalAlignment::center, 0.0, {ui::Spacer(), button})});
}

}  // namespace tz
