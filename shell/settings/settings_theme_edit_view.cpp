/*
 * Builds the appearance sheet: a titled bar with a close button, above one untitled group holding
 * a checkmark row for each theme in Themes::allCases. Each row reads the current theme from
 * settings to mark its selection. When tapped, a row writes its theme back and logs "Settings
 * Theme Changed" with the theme's raw value. The body observes settings, so the mark moves after a
 * selection. themeName supplies the localized names used here and on the settings screen's
 * appearance row.
 */
#include "shell/settings/settings_theme_edit_view.h"

#include <string>
#include <vector>

#include "app/haptics/haptics.h"
#include "app/kit/responsive_button.h"
#include "app/kit/titled_bar_view.h"
#include "app/resources/generated_strings.h"
#include "shell/settings/settings_row_views.h"
#include "uikit/system_colors.h"
#include "utils/core/soft_assertion.h"

namespace tz {

namespace {

const char* symbolOf(Theme theme) {
  switch (theme) {
    case Theme::automatic:
      return "circle.lefthalf.filled";
    case Theme::light:
      return "sun.max.fill";
    case Theme::dark:
      return "moon.stars.fill";
  }
  // Fallback for a value outside the listed cases, since the switch has no default.
  return "circle";
}

// The close button: a filled cross in white on a translucent grey disc; the
// selection haptic plays when the press begins.
ui::View closeButton(std::function<void()> dismiss) {
  const ui::View label = ui::ZStack({ui::Circle().fill(Color(0.5, 0.5, 0.5, 0.5)).frame(26.0, 26.0),
                                     ui::Image::systemName("xmark")
                                         .font(Font::systemFont(12, FontWeight::black))
                                         .foregroundColor(Color::white())})
                             .frame(30.0, 30.0)
                             .accessibilityIdentifier("close");
  // ResponsiveButton plays the selection feedback itself; when dismiss is empty, a press does
  // nothing beyond that.
  ResponsiveButton button;
  button.action = [dismiss = std::move(dismiss)] {
    if (dismiss) dismiss();
  };
  button.label = label;
  button.feedback = HapticEvent::selection();
  return button;
}

}  // namespace

std::string themeName(Theme theme) {
  switch (theme) {
    case Theme::automatic:
      return GeneratedStrings::Project::appearanceAuto();
    case Theme::light:
      return GeneratedStrings::Project::appearanceLight();
    case Theme::dark:
      return GeneratedStrings::Project::appearanceDark();
  }
  // An empty name for a value outside the listed cases.
  return {};
}

ui::View SettingsThemeEditView::body(ui::Context& context) const {
  if (settings) context.observe(settings);
  const ui::View bar = TitledBarView{GeneratedStrings::General::appearance(),
                                     18,
                                     ui::Alignment::center(),
                                     EdgeInsets{},
                                     60,
                                     Color::clear(),
                                     15,
                                     1,
                                     BarViewSeparator::none,
                                     EdgeInsets{0, 15, 0, 15},
                                     ui::HStack({ui::Spacer(), closeButton(dismiss)})};
  std::vector<ui::View> rows;
  // The rows appear in the order of Themes::allCases.
  for (Theme theme : Themes::allCases) rows.push_back(row(theme));
  const ui::View group =
      SettingsGroupView{std::nullopt, ui::EmptyView(),
                        ui::VStack(ui::HorizontalAlignment::center, 0.0, std::move(rows))};
  const ui::View list =
      ui::ScrollView(group.padding(ui::Edges::vertical(), 10), ui::Axis::vertical, false);
  return ui::VStack(ui::HorizontalAlignment::center, 0.0, {bar, list})
      .background(ui::View(systemGroupedBackgroundColor()).ignoresSafeArea());
}

ui::View SettingsThemeEditView::row(Theme theme) const {
  // Without settings, no row is marked.
  const bool selected = settings && settings->theme.value() == theme;
  const ui::View icon =
      ui::Image::systemName(symbolOf(theme)).font(Font::systemFont(18, FontWeight::regular));
  // The view is copied into the tap closure, so the tap uses the settings and analytics pointers
  // held at this evaluation.
  auto self = *this;
  // The dark row is the only one without a divider.
  return SettingsCheckmarkView{capitalizedWords(themeName(theme)), icon, theme != Theme::dark,
                               selected, [self, theme] { self.select(theme); }};
}

void SettingsThemeEditView::select(Theme theme) const {
  // The theme is written before logging; without analytics, the change is still applied.
  if (settings) settings->theme = theme;
  if (analytics) {
    analytics->log(
        AnalyticsEvent::plain("Settings Theme Changed", {{"Value", std::string(rawValue(theme))}}));
  }
}

}  // namespace tz
