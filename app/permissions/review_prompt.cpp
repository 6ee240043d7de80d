#include "app/permissions/review_prompt.h"

#include <utility>

#include "app/settings/app_settings.h"
#include "app/tweaks/tweaks.h"
#include "services/sdk/analytics_sdk_log.h"
#include "uikit/application.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

ReviewPrompt::Environment ReviewPrompt::live(std::shared_ptr<AppSettings> settings,
                                             std::function<bool()> isConnected) {
  Environment environment;
  environment.isConnected = std::move(isConnected);
  environment.askToRate = [] { return Tweaks::shared().value(Tweaks::askToRate()); };
  environment.hasActiveWindowScene = [] {
    return activeWindowScene(UIApplication::shared()) != nullptr;
  };
  environment.settings = std::move(settings);
  environment.requestReview = [] {
    static AnalyticsSdkLog log = AnalyticsSdkLog::inDataFolder("store-review.jsonl");
    log.append("requestReview", "review prompt", {}, true);
  };
  return environment;
}

bool ReviewPrompt::requestReviewIfNeeded(const Environment& environment) {
  if (environment.isConnected && !environment.isConnected()) return false;
  if (environment.askToRate && !environment.askToRate()) return false;
  if (!environment.hasActiveWindowScene || !environment.hasActiveWindowScene()) return false;
  auto& counter = environment.settings->reviewsRequested;
  const auto count = counter.value();
  const bool ask = count == 3 || count == 10 || count == 20 || count == 50;
  if (ask && environment.requestReview) environment.requestReview();
  counter.set(count + 1);
  return ask;
}

}  // namespace tz
