#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "app/remote_settings/remote_settings.h"
#include "shell/onboarding/onboarding_page_view.h"
#include "shell/onboarding/onboarding_services.h"
#include "shell/onboarding/onboarding_view_model.h"
#include "swiftui/view.h"

namespace tz {

// What onboarding shows until "is-onboard" is set: one or two pages (the
// second while the remote "show_onboarding" is on), moved through only with
// their button, and the start sequence, begun while the app is in front.
// Finishing logs "Onboarding Completed", sets "is-onboard" and then calls
// `onFinish`.
struct OnboardingSceneView {
  // The app's own services.
  OnboardingSceneView();
  explicit OnboardingSceneView(OnboardingServices services, std::function<void()> onFinish = {});

  // The model, made once for the view's identity.
  std::function<std::shared_ptr<OnboardingViewModel>()> makeModel;
  std::function<void()> onFinish;

  ui::View body(ui::Context& context) const;

  struct Page {
    std::string picture;
    std::string title;
    std::string subtitle;
  };
  // The pages shown with these remote settings, in order.
  static std::vector<Page> pages(const RemoteSettings& settings);
  // The index of the last page with these remote settings.
  static int lastPageIndex(const RemoteSettings& settings) {
    return settings.showOnboarding ? 1 : 0;
  }
};

}  // namespace tz
