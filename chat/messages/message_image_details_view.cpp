/*
 * Shows a message's image over the whole screen under a fading bar with close and share buttons.
 * State holds whether the bar is hidden and the loaded image. The image is read from its file on
 * appear and a spinner shows until it arrives, or for good if loading fails. Analytics and the
 * share presenter can be injected, and when they are not the shared instances are used.
 */
#include "chat/messages/message_image_details_view.h"

#include <optional>
#include <utility>

#include "app/kit/bar_view.h"
#include "app/kit/responsive_button.h"
#include "app/resources/asset_symbols.h"
#include "chat/messages/attachment_image_loader.h"
#include "chat/messages/icon_views.h"
#include "uikit/application.h"
#include "uikit/label.h"

namespace tz {
namespace {

// Bar buttons play the selection haptic through ResponsiveButton's feedback.
ui::View barButton(ui::View label, std::function<void()> action, const char* identifier) {
  ResponsiveButton button;
  button.action = std::move(action);
  button.label = std::move(label);
  button.feedback = HapticEvent::selection();
  return ui::View(button).accessibilityIdentifier(identifier);
}

}  // namespace

ShareContent MessageImageDetailsView::shareContent(const ImageAttachment& image) {
  return ShareContent{ShareItem::file(image.path.url(), UTType::image()), std::nullopt,
                      std::nullopt};
}

ui::View MessageImageDetailsView::body(ui::Context& context) const {
  const ui::EnvironmentValues& environment = context.environment();
  const ui::ColorScheme scheme = environment.colorScheme;
  const std::function<void()> dismiss = environment.dismiss;
  auto barsHidden = context.state(false);
  auto loaded = context.state(std::optional<Image>());

  const auto events = analytics ? analytics : Analytics::shared();
  // The default presenter shares from the application's top controller with an empty source
  // rectangle.
  const ShareHandler present =
      share ? share : [](const ShareContent& content, ShareService::ShareCompletion completion) {
        ShareService::shared().shareFromTop(content, Rect{}, std::move(completion),
                                            UIApplication::shared());
      };
  // Copied into a local so the closure holds its own attachment rather than reaching through the
  // view.
  const ImageAttachment attachment = image;
  // The share event is logged only when the sheet completes, so a cancelled share logs nothing. A
  // missing activity type is recorded as "Unknown".
  auto shareImage = [present, events, attachment] {
    present(shareContent(attachment),
            [events](std::optional<std::string> activityType, bool completed) {
              if (!completed) return;
              events->log(AnalyticsEvent::plain(
                  kSharedEvent, {{"Destination", activityType.value_or("Unknown")}}));
            });
  };

  ui::View picture;
  if (loaded.get()) {
    picture = ui::Image(*loaded.get()).resizable().scaledToFit();
  } else {
    picture = ui::ProgressView().foregroundColor(labelColor());
  }
  const ui::View imageLayer =
      picture.frame(ui::FlexibleFrame{.maxWidth = ui::infinity, .maxHeight = ui::infinity})
          .ignoresSafeArea()
          .accessibilityIdentifier("image-details-picture");

  const Color label = labelColor();
  // The bar is filled with the primary background at 35% alpha so the image shows through it. Its
  // buttons close through the environment's dismiss action and share the file.
  const ui::View bar = BarView(
      kBarHeight, AssetSymbols::backgroundPrimary().color().withAlphaComponent(0.35), 15, 1,
      BarViewSeparator::none, EdgeInsets{0, 15, 0, 15},
      ui::HStack(ui::VerticalAlignment::center, 15.0,
                 {barButton(symbolView("xmark", 20, label, scheme, FontWeight::bold), dismiss,
                            "image-details-close"),
                  ui::Spacer(),
                  barButton(symbolView("square.and.arrow.up", 19, label, scheme, FontWeight::bold),
                            shareImage, "image-details-share")}));
  // Only the bar fades, over 0.15 seconds, when barsHidden flips, and the spacer keeps it at the
  // top.
  const ui::View barLayer = ui::VStack(0.0, {bar, ui::Spacer()})
                                .opacity(barsHidden.get() ? 0 : 1)
                                .animation(ui::Animation::easeInOut(kBarFade), barsHidden.get())
                                .accessibilityIdentifier("image-details-bar");

  const FilePath path = image.path;
  // The background colour fills the safe areas behind the image. The rectangular content shape
  // lets taps on empty space toggle the bar as well.
  return ui::ZStack({ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
                     imageLayer, barLayer})
      .contentShape(ui::Rectangle())
      .onTapGesture([barsHidden] { barsHidden.set(!barsHidden.get()); })
      .onAppear([loaded, path] {
        loadImageAsync(path, [loaded](std::optional<Image> image) {
          if (image) loaded.set(std::move(image));
        });
      });
}

}  // namespace tz
