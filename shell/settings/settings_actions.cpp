/*
 * Carries out taps on settings rows. Every press and toggle is logged first; a press then goes by
 * row to the theme sheet, a store or web link, sharing, or a support mail. All UI starts from
 * `services_.application` and its top view controller. Failures show a link-not-opened message or
 * an oops alert, and missing prerequisites raise soft assertions. Mail shares one progress delay,
 * so taps while a draft is starting are ignored.
 */
#include "shell/settings/settings_actions.h"

#include <utility>

#include "app/model/store_app.h"
#include "app/permissions/system_actions.h"
#include "app/remote_settings/remote_settings.h"
#include "app/resources/generated_strings.h"
#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "shell/settings/settings_theme_edit_view.h"
#include "uikit/alert_controller.h"
#include "utils/core/links.h"
#include "utils/core/soft_assertion.h"
#include "utils/swiftui/presentation.h"
#include "utils/uikit/alerts.h"
#include "utils/uikit/application_helpers.h"
#include "utils/uikit/base_hosting_controller.h"

namespace tz {

namespace {

// The oops alert with one OK button over whatever `root` shows.
void presentOops(const std::shared_ptr<UIViewController>& root, const std::string& message) {
  auto alert = singleActionAlert(GeneratedStrings::General::oops(), message,
                                 GeneratedStrings::General::ok(), false);
  // Presented from the topmost controller, so the alert shows above any sheet already on `root`.
  topmostPresented(root)->present(alert, true);
}

}  // namespace

void SettingsActions::log(const std::string& name, const std::string& value) {
  // Without analytics nothing is logged.
  if (services_.analytics)
    services_.analytics->log(AnalyticsEvent::plain(name, {{"Value", value}}));
}

void SettingsActions::handlePress(SettingsRow row) {
  // Logged before the switch, so every row is recorded, including vibration, which does nothing
  // more here.
  log("Settings Cell Pressed", std::string(rawValue(row)));
  switch (row) {
    case SettingsRow::vibration:
      break;
    case SettingsRow::appearance:
      presentThemeEdit();
      break;
    case SettingsRow::instagram:
      openInstagram();
      break;
    case SettingsRow::rateApp:
      openRedirect(appStoreReview(StoreApp::current().storeId));
      break;
    case SettingsRow::shareApp:
      shareApp();
      break;
    case SettingsRow::privacy:
      openWebPage(AppLinks::privacyPolicy());
      break;
    case SettingsRow::eula:
      openWebPage(AppLinks::termsOfUse());
      break;
    case SettingsRow::support:
      sendSupportMail();
      break;
  }
}

void SettingsActions::handleToggle(SettingsRow row) {
  // Toggles are only logged here.
  log("Settings Cell Toggled", std::string(rawValue(row)));
}

std::shared_ptr<UIViewController> SettingsActions::presentThemeEdit() {
  // This slot is made before the sheet so that the close closure can reach the controller created
  // later. It holds a weak pointer so the closure does not keep that controller alive.
  auto dismissTarget = std::make_shared<std::weak_ptr<UIViewController>>();
  SettingsThemeEditView sheet{[dismissTarget] {
                                if (auto controller = dismissTarget->lock()) {
                                  controller->dismiss(true);
                                }
                              },
                              services_.settings, services_.analytics};
  PresentArguments<BaseHostingController> arguments;
  arguments.parent = topViewController(*services_.application);
  arguments.animated = true;
  arguments.modalPresentationStyle = UIModalPresentationStyle::formSheet;
  arguments.backgroundColor = Color::clear();
  arguments.isModalInPresentation = false;
  arguments.sheetSetup = [](UISheetPresentationController& controller) {
    using Detent = UISheetPresentationController::Detent;
    // Two heights: a custom one at `kSheetHeight` and large.
    controller.detents = {Detent::custom({"appearance"},
                                         [](const Detent::ResolutionContext&) {
                                           return SettingsThemeEditView::kSheetHeight;
                                         }),
                          Detent::large()};
  };
  // Read before `arguments` is moved into `present`.
  const bool hasParent = arguments.parent != nullptr;
  auto controller = present<BaseHostingController>(ui::View(sheet), std::move(arguments));
  // With no parent the slot stays empty, so closing does nothing, and the result is null.
  if (!hasParent) return nullptr;
  *dismissTarget = controller;
  return controller;
}

void SettingsActions::openRedirect(const std::optional<URL>& url) {
  // A link that could not be built, such as a review link with no store id, raises a soft
  // assertion and opens nothing.
  if (!url) {
    softAssertionFailure("invalid settings redirect url");
    return;
  }
  openLinkOrSayNot(*services_.application, *url);
}

void SettingsActions::openInstagram() {
  UIApplication& application = *services_.application;
  // The link check asks the application whether it can open each candidate URL.
  const StoreApp instagram = StoreApp::instagram(services_.links.instagramUser);
  // The profile in the app when something opens its links, else on the web.
  const std::optional<URL> link = storeAppLinkToOpen(
      instagram, [&application](const URL& url) { return application.canOpenURL(url); });
  // If opening fails, the user is told that the link did not open.
  if (link) {
    openLinkOrSayNot(application, *link);
  } else if (const std::optional<URL> web = instagram.installURL()) {
    presentLinkNotOpened(application, web->absoluteString());
  }
}

std::optional<URL> SettingsActions::shareAppLink() const {
  const StoreApp& app = StoreApp::current();
  // Store installs share a store link carrying the provider and campaign tokens; other installs
  // share the install source's web URL, which may be absent.
  if (app.installSource.isAppStore()) {
    return appStore(app.storeId, services_.links.providerToken, services_.links.campaignToken);
  }
  return app.installSource.webURL();
}

void SettingsActions::shareApp() {
  const std::optional<URL> link = shareAppLink();
  if (!link) {
    softAssertionFailure("invalid share app url");
    return;
  }
  // A valid link but no share service ends here silently.
  if (!services_.shareFromTop) return;
  ShareContent content{ShareItem::text(link->absoluteString()), std::nullopt, std::nullopt};
  // `shared_from_this` requires SettingsActions to be owned by a shared_ptr. The callback reaches
  // `logAppShared` through `guardWeak`.
  services_.shareFromTop(
      content, Rect::zero(),
      guardWeak(shared_from_this(), [](SettingsActions& self, std::optional<std::string> type,
                                       bool completed) { self.logAppShared(completed, type); }));
}

void SettingsActions::logAppShared(bool completed, const std::optional<std::string>& activityType) {
  // A cancelled share is not logged; a missing activity type is logged as "Unknown".
  if (!completed || !services_.analytics) return;
  services_.analytics->log(
      AnalyticsEvent::plain("App Shared", {{"Destination", activityType.value_or("Unknown")}}));
}

void SettingsActions::openWebPage(const URL& url) {
  // Checked up front so a missing root raises a soft assertion instead of a failed open.
  if (!topViewController(*services_.application)) {
    softAssertionFailure("no application root view controller to push from");
    return;
  }
  UIApplication* application = services_.application;
  // The application pointer and the URL are captured for the message shown when opening fails.
  tz::openWebPage(*application, url, [application, url](bool opened) {
    if (!opened) presentLinkNotOpened(*application, url.absoluteString());
  });
}

void SettingsActions::sendSupportMail() {
  const std::shared_ptr<UIWindow> window = activeKeyWindow(*services_.application);
  std::shared_ptr<UIViewController> root = window ? window->rootViewController() : nullptr;
  if (!root) {
    softAssertionFailure("no application root view controller to mail from");
    return;
  }
  // A tap while a draft is still starting is ignored.
  if (mailProgress_->isWaiting()) return;
  // Any missing piece gives the oops alert and no draft.
  if (!services_.mail.canSendMail || !services_.mail.canSendMail() || !services_.mail.compose) {
    presentOops(root, GeneratedStrings::General::somethingWentWrong());
    return;
  }
  MailDraft draft;
  draft.recipients = {services_.links.supportAddress};
  std::weak_ptr<UIViewController> weakRoot = root;
  const std::shared_ptr<ProgressDelay> progress = mailProgress_;
  progress->begin();
  // A previous timer is cancelled. The new one ends the progress after `kMailStartPatience` even
  // if `compose` never answers.
  mailPatience_.cancel();
  mailPatience_ =
      MainQueue::shared().asyncAfter(kMailStartPatience, [progress] { progress->end(); });
  services_.mail.compose(draft, [weakRoot, progress](bool taken) {
    // The answer may come on any thread, so it is handled on the main queue.
    MainQueue::shared().async([weakRoot, progress, taken] {
      progress->end();
      // Drafts the mail program refused end like a device without mail.
      if (auto root = weakRoot.lock(); root && !taken) {
        presentOops(root, GeneratedStrings::General::somethingWentWrong());
      }
    });
  });
}

}  // namespace tz
