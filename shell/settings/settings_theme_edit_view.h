#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/analytics/analytics.h"
#include "app/settings/app_settings.h"
#include "app/settings/theme.h"
#include "swiftui/view.h"

namespace tz {

// The appearance sheet: automatic, light or dark under a titled bar with a
// close button. A choice is stored at once, logged, and leaves the sheet
// open.
struct SettingsThemeEditView {
  // Closes the sheet; set by whoever presents it.
  std::function<void()> dismiss;
  std::shared_ptr<AppSettings> settings;
  // Receives "Settings Theme Changed"; null logs nothing.
  std::shared_ptr<Analytics> analytics;

  static constexpr double kSheetHeight = 280;

  ui::View body(ui::Context& context) const;
  ui::View row(Theme theme) const;
  // Stores the theme (also the one already chosen), then logs
  // "Settings Theme Changed" with its raw value.
  void select(Theme theme) const;
};

// The localized name of a theme as the settings show it ("Automatic").
std::string themeName(Theme theme);

}  // namespace tz
