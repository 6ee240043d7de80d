#include "shell/onboarding/onboarding_page_view.h"

#include <limits>
#include <memory>

#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/image_assets.h"

namespace tz {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The picture filling the whole page with its proportions kept, its top on
// the page's top and its sides cut evenly, clipped to the page. A missing one
// stops the program.
ui::View picture(const std::string& name) {
  const Size natural = ImageAsset::image(name).size;
  const double ratio = natural.height > 0 ? natural.width / natural.height : 1;
  return ui::GeometryReader([name, ratio](const ui::GeometryProxy& proxy) {
    const Size room = proxy.size();
    return ui::Image(name)
        .resizable()
        .aspectRatio(ratio, ui::ContentMode::fill)
        .frame(room.width, room.height, ui::Alignment::top())
        .clipped();
  });
}

ui::View continueButton(std::function<void()> action) {
  const Color accent = AssetSymbols::accentBlue().color();
  auto style = std::make_shared<PrimitiveButtonStyleBuilder>(
      [accent](const ui::PrimitiveButtonStyleConfiguration& configuration) {
        return ui::View(ResponsiveButton::filled(
            configuration, Font::systemFont(20, FontWeight::bold), Color::white(), accent, 22.5));
      });
  return ui::Button(ui::Text(GeneratedStrings::General::continueTitle()), std::move(action))
      .frame(ui::FlexibleFrame{.maxWidth = 400})
      .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(style)))
      .frame(std::nullopt, 60.0)
      .padding(EdgeInsets{0, 25, 40, 25});
}

}  // namespace

ui::View OnboardingPageView::body(ui::Context&) const {
  const ui::View texts =
      ui::VStack(ui::HorizontalAlignment::leading, 0.0,
                 {ui::Text(title)
                      .lineLimit(2)
                      .foregroundColor(Color::white())
                      .font(Font::systemFont(40, FontWeight::heavy)),
                  ui::Text(subtitle)
                      .foregroundColor(Color::white().withAlphaComponent(0.75))
                      .font(Font::systemFont(22, FontWeight::light))
                      .padding(ui::Edges(ui::Edge::top), 10)})
          .padding(EdgeInsets{30, 25, 30, 25})
          .frame(ui::FlexibleFrame{.maxWidth = 400, .alignment = ui::Alignment::leading()})
          // Sized before the spacer and the button, so a short page takes its
          // room from the spacer and cuts the texts only when nothing is left.
          .layoutPriority(1);
  const ui::View column = ui::VStack(ui::HorizontalAlignment::center, std::nullopt,
                                     {ui::Spacer(), texts, continueButton(action)});
  // The pictures leave most of the page to its background, which stays dark
  // so the white texts read in both appearances.
  const Color pageColor =
      AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::dark);
  // Pages lie side by side, so only the top and bottom safe areas are theirs
  // to fill.
  return ui::ZStack({ui::View(pageColor).ignoresSafeArea(ui::Edges::vertical()),
                     picture(background).ignoresSafeArea(ui::Edges::vertical()), column})
      .frame(ui::FlexibleFrame{.maxWidth = kInfinity, .maxHeight = kInfinity});
}

}  // namespace tz
