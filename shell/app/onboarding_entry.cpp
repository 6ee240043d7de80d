#include "shell/app/onboarding_entry.h"

#include "app/resources/asset_symbols.h"
#include "shell/startup/app_world.h"
#include "uikit/label.h"

namespace tz {

// Until the onboarding pages are in: one page whose button finishes onboarding.
ui::View makeOnboardingSceneView() {
  return ui::ZStack({
      ui::View(AssetSymbols::backgroundPrimary().color()).ignoresSafeArea(),
      ui::VStack(16.0,
                 {
                     ui::Text("Welcome to Tezmo")
                         .font(Font::systemFont(28, FontWeight::heavy))
                         .foregroundColor(labelColor()),
                     ui::Button("Continue", [] { AppWorld::shared().settings->onboard = true; })
                         .accessibilityIdentifier("onboarding-continue"),
                 }),
  });
}

}  // namespace tz
