#pragma once

#include <memory>

#include "shell/settings/settings_actions.h"
#include "shell/settings/settings_services.h"
#include "swiftui/view.h"

namespace tz {

// The settings tab: a scrolling list of groups under a header bar that
// fades in as the list scrolls up. General (vibration, appearance), Social
// (Instagram, rate, share), Support (privacy, terms, support mail) and,
// while the developer tweak is on, Development (fresh start).
struct SettingsSceneView {
  // The app's own services.
  SettingsSceneView();
  explicit SettingsSceneView(SettingsServices services);

  std::shared_ptr<SettingsActions> actions;

  ui::View body(ui::Context& context) const;

  // The header bar's background opacity for the list's top edge in the
  // scroll space: clear at 0 or below the top, opaque from 20 points up
  // (the bar clamps it).
  static double headerOpacity(double listMinY) { return listMinY / -20; }
};

}  // namespace tz
