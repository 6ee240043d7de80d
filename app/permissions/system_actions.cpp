#include "app/permissions/system_actions.h"

#include <utility>

#include "app/resources/generated_strings.h"
#include "dispatch/main_queue.h"
#include "uikit/application.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"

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

std::shared_ptr<UIAlertController> linkNotOpenedAlert(const std::string& link) {
  return singleActionAlert(GeneratedStrings::General::oops(),
                           std::string(kLinkNotOpenedMessage) + "\n" + link,
                           GeneratedStrings::General::ok(), false);
}

void presentLinkNotOpened(UIApplication& application, const std::string& link) {
  if (auto top = topViewController(application)) top->present(linkNotOpenedAlert(link), true);
}

void openLinkOrSayNot(UIApplication& application, const URL& url) {
  if (!application.canOpenURL(url)) {
    presentLinkNotOpened(application, url.absoluteString());
    return;
  }
  UIApplication* app = &application;
  application.open(url, {}, [app, link = url.absoluteString()](bool opened) {
    if (!opened) presentLinkNotOpened(*app, link);
  });
}

}  // namespace tz
