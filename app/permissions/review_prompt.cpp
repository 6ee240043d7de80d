/*
 * Builds the live review-prompt services and decides, call by call, whether to ask for a review
 * from the counter kept in the app settings.
 */
#include "app/permissions/review_prompt.h"

#include <utility>

#include "app/settings/app_settings.h"
#include "app/tweaks/tweaks.h"
#include "services/sdk/analytics_sdk_log.h"
#include "uikit/application.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

ReviewPrompt::Services ReviewPrompt::live(std::shared_ptr<AppSettings> settings,
                                          std::function<bool()> isConnected) {
  Services services;
  services.isConnected = std::move(isConnected);
  services.askToRate = [] { return Tweaks::shared().value(Tweaks::askToRate()); };
  services.hasActiveWindowScene = [] {
    return activeWindowScene(UIApplication::shared()) != nullptr;
  };
  services.settings = std::move(settings);
  services.requestReview = [] {
    static AnalyticsSdkLog log = AnalyticsSdkLog::inDataFolder("store-review.jsonl");
    log.append("requestReview", "review prompt", {}, true);
  };
  return services;
}

bool ReviewPrompt::requestReviewIfNeeded(const Services& services) {
  // An unset connectivity or tweak check lets the call through, but an unset window-scene check
  // stops it. A stopped call leaves the counter unchanged.
  if (services.isConnected && !services.isConnected()) return false;
  if (services.askToRate && !services.askToRate()) return false;
  if (!services.hasActiveWindowScene || !services.hasActiveWindowScene()) return false;
  auto& counter = services.settings->reviewsRequested;
  const auto count = counter.value();
  const bool ask = count == 3 || count == 10 || count == 20 || count == 50;
  if (ask && services.requestReview) services.requestReview();
  // The counter moves on whether or not a review was asked for. With the counter at 3, this call
  // asks and stores 4; the following calls do not ask until one finds 10.
  counter.set(count + 1);
  return ask;
}

}  // namespace tz
