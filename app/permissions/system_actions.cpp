/*
 * Opens settings, web pages and links through the application, and presents an oops alert over the
 * top view controller when a link cannot be opened. openWrittenLinkOrSayWhy checks the scheme
 * against the allowed list, then builds the URL, then hands it to openLinkOrSayNot. That function
 * checks canOpenURL before opening and also reacts to a failed result of the open.
 */
#include "app/permissions/system_actions.h"

#include <algorithm>
#include <utility>

#include "app/resources/generated_strings.h"
#include "dispatch/main_queue.h"
#include "foundation/link_url.h"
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
    // The refusal reaches the completion later on the main queue rather than inside this call, and
    // only when a completion was given.
    if (completion) MainQueue::shared().async([completion] { completion(false); });
    return;
  }
  application.open(url, {}, std::move(completion));
}

namespace {

std::shared_ptr<UIAlertController> oopsAlert(const std::string& message) {
  return singleActionAlert(GeneratedStrings::General::oops(), message,
                           GeneratedStrings::General::ok(), false);
}

void presentOops(UIApplication& application, const std::string& message) {
  // Without a top view controller the alert is dropped.
  if (auto top = topViewController(application)) top->present(oopsAlert(message), true);
}

}  // namespace

std::string linkSchemeRefusedMessage(const std::string& scheme) {
  return "Tezmo doesn't open " + scheme + ": links.";
}

std::shared_ptr<UIAlertController> linkNotOpenedAlert(const std::string& link) {
  return oopsAlert(std::string(kLinkNotOpenedMessage) + "\n" + link);
}

void presentLinkNotOpened(UIApplication& application, const std::string& link) {
  if (auto top = topViewController(application)) top->present(linkNotOpenedAlert(link), true);
}

void openLinkOrSayNot(UIApplication& application, const URL& url, const std::string& shownLink) {
  const std::string link = shownLink.empty() ? url.absoluteString() : shownLink;
  if (!application.canOpenURL(url)) {
    presentLinkNotOpened(application, link);
    return;
  }
  // The application is captured by raw pointer, so it has to outlive the open's completion.
  UIApplication* app = &application;
  application.open(url, {}, [app, link](bool opened) {
    if (!opened) presentLinkNotOpened(*app, link);
  });
}

void openWrittenLinkOrSayWhy(UIApplication& application, const std::string& link,
                             const std::vector<std::string>& schemes) {
  const std::string scheme = linkScheme(link);
  // An empty scheme skips the allowed-list check and is left to urlFromLink to accept or reject.
  if (!scheme.empty() && std::find(schemes.begin(), schemes.end(), scheme) == schemes.end()) {
    presentOops(application, linkSchemeRefusedMessage(scheme));
    return;
  }
  const std::optional<URL> url = urlFromLink(link);
  if (!url) {
    presentOops(application, std::string(kLinkNotValidMessage) + "\n" + link);
    return;
  }
  openLinkOrSayNot(application, *url, link);
}

}  // namespace tz
