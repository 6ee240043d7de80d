/*
 * Builds the photo crop screen: the photo fitted and centred under the draggable crop frame, with
 * a title and a bar of Retake and Done buttons at the bottom over it. The crop model is created
 * once as a state object and shared by the image area and both buttons.
 */
#include "scan/crop_view/scan_photo_crop_view.h"

#include <limits>
#include <memory>
#include <utility>

#include "app/kit/bar_view.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/localized_string.h"
#include "scan/crop_view/crop_edit_view.h"
#include "scan/style/scan_colors.h"
#include "utils/swiftui/backdrop_blur_view.h"

namespace tz {

ui::View scanFilledButton(const std::string& title, const Color& background,
                          std::function<void()> action) {
  // Each button is filled with `background` and shows white heavy 16-point text.
  auto style = std::make_shared<PrimitiveButtonStyleBuilder>(
      [background](const ui::PrimitiveButtonStyleConfiguration& configuration) {
        return ui::View(ResponsiveButton::filled(configuration,
                                                 Font::systemFont(16, FontWeight::heavy),
                                                 Color::white(), background, 15));
      });
  // 128 points wide where the bar has room; a narrower window shares what
  // it has between the buttons before the spacers take any.
  return ui::Button(ui::Text(title), std::move(action))
      .frame(ui::FlexibleFrame{.maxWidth = 128})
      .frame(std::nullopt, 44)
      .frame(ui::FlexibleFrame{.maxWidth = 400})
      .buttonStyle(std::shared_ptr<const ui::PrimitiveButtonStyle>(std::move(style)))
      .layoutPriority(1);
}

ui::View scanTitleBackdrop() {
  const Color tint = AssetSymbols::backgroundPrimary().color().resolved(UserInterfaceStyle::dark);
  return ui::ZStack({backdropBlur(15, true), ui::View(tint).opacity(0.35)});
}

ui::View ScanPhotoCropView::body(ui::Context& context) const {
  const auto model = context.stateObject([this] {
    return std::make_shared<ScanPhotoCropModel>(image, cropOffset, completion, services);
  });
  // This aliasing shared_ptr points at the editor inside the model but shares the model's
  // ownership, so any view holding it keeps the whole model alive.
  const std::shared_ptr<CropEditModel> editor(model, &model->editor());

  const ui::View imageArea =
      ui::GeometryReader([model, editor](const ui::GeometryProxy& proxy) {
        const Size screen = proxy.size();
        Rect shown;
        // A zero-sized pass skips layout and leaves `shown` empty. Otherwise the fit scale would
        // be 0 and the editor would first appear at size zero. Its frame would be cut to nothing
        // and, marked as appeared, never centred again.
        if (screen.width > 0 && screen.height > 0) shown = model->layout(screen);
        const Rect global = proxy.frameInGlobal();
        // Drags arrive in global coordinates, so the editor's origin is the shown photo's global
        // top-left. A reader at global (0, 0) with the photo shown from (0, 211) gives (0, 211).
        const Point origin{global.minX() + shown.minX(), global.minY() + shown.minY()};
        return ui::ZStack(
                   {ui::Image(model->image()).resizable().frame(shown.width(), shown.height()),
                    ui::View(CropEditView{editor, origin, {}})
                        .frame(shown.width(), shown.height())})
            .frame(shown.width(), shown.height())
            .frame(screen.width, screen.height);
      }).ignoresSafeArea();

  const ui::View title =
      ui::Text(localizedString("General", kTitle, kTitle))
          .font(Font::systemFont(17, FontWeight::regular))
          .foregroundColor(Color::white())
          .lineLimit(1)
          .minimumScaleFactor(0.5)
          .padding(ui::Edges(ui::Edge::leading) | ui::Edge::trailing, 15)
          .frame(std::nullopt, 30)
          .background(scanTitleBackdrop())
          .clipShape(ui::RoundedRectangle(10, ui::RoundedCornerStyle::continuous));

  const ui::View buttons = ui::HStack(
      {ui::Spacer(),
       scanFilledButton(GeneratedStrings::Project::retake(), systemRedColor(),
                        [model] { model->retake(); })
           .accessibilityIdentifier("crop-retake"),
       ui::Spacer(),
       scanFilledButton(GeneratedStrings::General::done(), AssetSymbols::accentBlue().color(),
                        [model] { model->cropImage(); })
           .accessibilityIdentifier("crop-done"),
       ui::Spacer()});
  const ui::View bar = ui::View(BarView(100, Color::clear(), 15, 1, BarViewSeparator::none,
                                        EdgeInsets{0, 20, 20, 20}, buttons));

  // The leading spacer pushes the title and the bar down to the bottom, 20 points apart.
  const ui::View controls =
      ui::VStack(ui::HorizontalAlignment::center, 20.0, {ui::Spacer(), title, bar});

  return ui::ZStack({imageArea, controls})
      .background(ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea());
}

}  // namespace tz
