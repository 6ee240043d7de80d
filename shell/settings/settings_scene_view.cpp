/*
 * Builds the settings tab from SettingsServices. Each evaluation observes the settings, the dev
 * settings and the mail progress, then lays out the groups, sending row presses to the shared
 * SettingsActions. Shown values are read straight from the settings objects, and switch bindings
 * write back into them; each binding treats a null settings object as off and ignores writes. The
 * scroll view reports the list's frame, headerOpacity turns it into the header's opacity kept in
 * view state, and the header sits as a top safe-area inset over the primary background.
 */
#include "shell/settings/settings_scene_view.h"

#include <string>
#include <utility>
#include <vector>

#include "app/kit/asset_image.h"
#include "app/kit/titled_bar_view.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/image_assets.h"
#include "shell/settings/settings_row_views.h"
#include "shell/settings/settings_theme_edit_view.h"
#include "uikit/label.h"
#include "utils/swiftui/frame_reading.h"

namespace tz {

namespace {

// System symbols at 18 points, semibold unless another weight is given.
ui::View symbol(const char* name, FontWeight weight = FontWeight::semibold) {
  return ui::Image::systemName(name).font(Font::systemFont(18, weight));
}

ui::View instagramIcon() {
  const std::string name = "instagram-original-icon";
  // Looks the asset up by name and discards the result; the Image below is then built from the
  // same name.
  ImageAsset::image(name);
  return ui::Image(name).resizable().frame(24.0, 24.0);
}

// opacity is the scroll-driven value kept in view state; the bar's background is the primary
// colour at 0.65 alpha.
ui::View header(double opacity) {
  const ui::View bar =
      TitledBarView{GeneratedStrings::General::settings(),
                    24,
                    ui::Alignment::leading(),
                    EdgeInsets{},
                    60,
                    AssetSymbols::backgroundPrimary().color().withAlphaComponent(0.65),
                    15,
                    opacity,
                    BarViewSeparator::bottom,
                    EdgeInsets{0, 16, 0, 15},
                    ui::EmptyView()};
  // Framed smaller than its own size, so it spills over the bar's centre.
  const ui::View circles = naturalSizeImage(AssetSymbols::blueGreenCirclesBlur())
                               .opacity(0.5)
                               .frame(60.0, 60.0)
                               .rotationEffect(0.5236)
                               .padding(ui::Edges(ui::Edge::bottom), 100)
                               .allowsHitTesting(false);
  return bar.overlay(circles);
}

}  // namespace

// Uses SettingsServices::live(), so this constructor reaches AppWorld and the shared application.
SettingsSceneView::SettingsSceneView() : SettingsSceneView(SettingsServices::live()) {}

// Holding the actions in a shared_ptr means copies of the view share one SettingsActions and its
// mail progress.
SettingsSceneView::SettingsSceneView(SettingsServices services)
    : actions(std::make_shared<SettingsActions>(std::move(services))) {}

ui::View SettingsSceneView::body(ui::Context& context) const {
  const SettingsServices& services = actions->services();
  // Observing makes the body evaluate again when any of these change. Null settings objects are
  // skipped, while the mail progress is observed every time.
  if (services.settings) context.observe(services.settings);
  if (services.devSettings) context.observe(services.devSettings);
  context.observe(actions->mailProgress());
  // opacity starts at 0, so the header is clear until the first scroll frame is reported.
  const ui::State<double> opacity = context.state(0.0);

  // The closures capture this copy of the shared_ptr by value, which keeps the actions alive for
  // as long as any row holds its closure.
  auto actions = this->actions;
  // press(row) returns a closure bound to that row; for example, press(SettingsRow::eula) calls
  // handlePress(eula) when tapped.
  auto press = [actions](SettingsRow row) { return [actions, row] { actions->handlePress(row); }; };
  auto settings = services.settings;
  auto devSettings = services.devSettings;

  // Without settings, the appearance row shows the automatic theme's name.
  const Theme theme = settings ? settings->theme.value() : Theme::automatic;
  const ui::Binding<bool> vibration(
      [settings] { return settings && settings->vibrationOn.value(); },
      [settings](bool on) {
        if (settings) settings->vibrationOn = on;
      });

  std::vector<ui::View> groups;
  // The vibration switch writes through its binding; its onToggle only logs the toggle and ignores
  // the new value.
  groups.push_back(SettingsGroupView{
      GeneratedStrings::Project::general(), ui::EmptyView(),
      ui::VStack(
          ui::HorizontalAlignment::center, 0.0,
          {SettingsSwitchRowView{GeneratedStrings::General::vibration(),
                                 naturalSizeImage(AssetSymbols::vibrationIcon()), true,
                                 [actions](bool) { actions->handleToggle(SettingsRow::vibration); },
                                 vibration},
           SettingsExpandRowView{GeneratedStrings::General::appearance(),
                                 symbol("circle.lefthalf.filled"), false, themeName(theme),
                                 press(SettingsRow::appearance)}})});
  groups.push_back(SettingsGroupView{
      GeneratedStrings::Project::social(), ui::EmptyView(),
      ui::VStack(ui::HorizontalAlignment::center, 0.0,
                 {SettingsExpandRowView{GeneratedStrings::General::instagram(), instagramIcon(),
                                        true, std::nullopt, press(SettingsRow::instagram)},
                  SettingsExpandRowView{GeneratedStrings::General::rateApp(),
                                        naturalSizeImage(AssetSymbols::starIcon()), true,
                                        std::nullopt, press(SettingsRow::rateApp)},
                  SettingsExpandRowView{GeneratedStrings::General::share(),
                                        naturalSizeImage(AssetSymbols::shareIcon()), false,
                                        std::nullopt, press(SettingsRow::shareApp)}})});
  groups.push_back(SettingsGroupView{
      GeneratedStrings::General::support(), ui::EmptyView(),
      ui::VStack(ui::HorizontalAlignment::center, 0.0,
                 {SettingsExpandRowView{GeneratedStrings::General::privacyPolicy(),
                                        naturalSizeImage(AssetSymbols::shieldCheckIcon()), true,
                                        std::nullopt, press(SettingsRow::privacy)},
                  SettingsExpandRowView{GeneratedStrings::General::termsOfUse(),
                                        naturalSizeImage(AssetSymbols::docIcon()), true,
                                        std::nullopt, press(SettingsRow::eula)},
                  SettingsExpandRowView{GeneratedStrings::General::support(), symbol("envelope"),
                                        false, std::nullopt, press(SettingsRow::support),
                                        actions->mailProgress()->isVisible()}})});
  // showsDevelopment is asked on every evaluation, and an empty function hides the group.
  if (services.showsDevelopment && services.showsDevelopment()) {
    const ui::Binding<bool> freshStart(
        [devSettings] { return devSettings && devSettings->freshStart.value(); },
        [devSettings](bool on) {
          if (devSettings) devSettings->freshStart = on;
        });
    // The Fresh Start row's onToggle does nothing, so its toggles are not logged; only the binding
    // writes to devSettings.
    groups.push_back(SettingsGroupView{
        std::string("Development"), ui::Image::systemName("wrench.and.screwdriver.fill"),
        SettingsSwitchRowView{
            "Fresh Start",
            symbol("arrow.counterclockwise", FontWeight::regular).foregroundColor(labelColor()),
            true, [](bool) {}, freshStart}});
  }

  // reportScrollFrame marks the list whose frame onScrollFrameChange reads inside the scroll view.
  const ui::View list =
      reportScrollFrame(ui::VStack(ui::HorizontalAlignment::center, 15.0, std::move(groups)))
          .padding(ui::Edges(ui::Edge::bottom), 20);
  // Each frame change sets opacity from the list's top. For example, minY -10 gives 0.5, -40 gives
  // 2, which the bar clamps, and 0 or above gives 0 or less.
  const ui::View scroll = onScrollFrameChange(
      ui::ScrollView(list, ui::Axis::vertical, false),
      [opacity](const Rect& frame) { opacity.set(headerOpacity(frame.minY())); });
  // The header sits in the top safe-area inset, so the list scrolls beneath it; the background
  // ignores safe areas so that it fills the screen.
  return scroll.safeAreaInset(ui::Edge::top, 0, header(opacity.get()))
      .background(ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea());
}

}  // namespace tz
