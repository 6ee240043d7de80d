#include "app/permissions/system_actions.h"

#include <utility>

#include "dispatch/main_queue.h"
#include "uikit/application.h"

namespace tz {

void openAppSettings(UIApplication& application) {
  auto url = URL::parse(UIApplicationOpenSettingsURLString);
  if (!url) return;
  if (application.canOpenURL(*url)) application.open(*url, {}, {});
}

void openWebPage(UIApplication& application, const URL& url, std::function<void(bool)> completion) {
  if (url.scheme() != "http" && url.scheme() != "https") {
    if (completion) MainQueue::shared().async([completion] { completion(false); });
    return;
  }
  application.open(url, {}, std::move(completion));
}

}  // namespace tz
