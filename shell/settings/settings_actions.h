#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/kit/progress_delay.h"
#include "app/permissions/system_actions.h"
#include "dispatch/main_queue.h"
#include "foundation/url.h"
#include "shell/settings/settings_row.h"
#include "shell/settings/settings_services.h"

namespace tz {

class UIViewController;

// What the settings rows do. Every press is logged before its action runs;
// a missing link, window or controller is a soft assertion and drops the
// action. A link no program opens shows the oops alert naming it. Main
// queue only.
class SettingsActions : public std::enable_shared_from_this<SettingsActions> {
 public:
  // The oops alert's message, over the link, when no program opened a link.
  static constexpr const char* kLinkNotOpenedMessage = tz::kLinkNotOpenedMessage;

  explicit SettingsActions(SettingsServices services) : services_(std::move(services)) {}

  const SettingsServices& services() const { return services_; }

  // Logs "Settings Cell Pressed" {"Value": raw value}, then runs the row's action.
  void handlePress(SettingsRow row);
  // Logs "Settings Cell Toggled" {"Value": raw value}.
  void handleToggle(SettingsRow row);

  // The appearance sheet over the top controller, 280 points high and able
  // to grow to full height. Returns the presented controller.
  std::shared_ptr<UIViewController> presentThemeEdit();
  // Opens the link when the application can; none is a soft assertion.
  void openRedirect(const std::optional<URL>& url);
  // The Instagram profile: in the app when something opens its links, else
  // on the web.
  void openInstagram();
  // Shares the app's App Store link as text from the top controller.
  void shareApp();
  // "App Shared" {"Destination": activity type or "Unknown"} when completed.
  void logAppShared(bool completed, const std::optional<std::string>& activityType);
  // Shows the page in the desktop browser.
  void openWebPage(const URL& url);
  // A new message to the support address in the desktop's mail program; the
  // oops alert when there is no mail program or it does not take the draft.
  // While the mail program starts, `mailProgress` waits (and a press of the
  // row starts nothing more): until its launcher answers, at most
  // kMailStartPatience seconds, since a launcher may stay for as long as the
  // mail program it started is open.
  void sendSupportMail();
  const std::shared_ptr<ProgressDelay>& mailProgress() const { return mailProgress_; }
  static constexpr double kMailStartPatience = 6;

  // The shared link of the app: its App Store page with the configured
  // provider and campaign tokens, or its web page.
  std::optional<URL> shareAppLink() const;

 private:
  void log(const std::string& name, const std::string& value);

  SettingsServices services_;
  std::shared_ptr<ProgressDelay> mailProgress_ = std::make_shared<ProgressDelay>();
  ScheduledWork mailPatience_;
};

}  // namespace tz
