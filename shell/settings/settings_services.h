#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/settings/app_settings.h"
#include "app/settings/dev_settings.h"
#include "app/sharing/share_content.h"
#include "app/sharing/share_service.h"
#include "graphics/geometry.h"
#include "shell/settings/settings_links.h"
#include "system/desktop_mail.h"
#include "uikit/application.h"

namespace tz {

// What the settings screen works with; the app passes its own services,
// tests recording fakes.
struct SettingsServices {
  // The desktop's mail program.
  struct Mail {
    std::function<bool()> canSendMail;
    // `completion` gets whether the program took the draft, on any thread.
    std::function<void(const MailDraft&, std::function<void(bool)>)> compose;
  };
  using ShareFromTop =
      std::function<void(const ShareContent&, const Rect&, ShareService::ShareCompletion)>;

  std::shared_ptr<AppSettings> settings;
  std::shared_ptr<DevSettings> devSettings;
  // Receives the screen's events; null logs nothing.
  std::shared_ptr<Analytics> analytics;
  // Opens links, and finds the key window and the top controller.
  UIApplication* application = &UIApplication::shared();
  // Whether the development group shows; asked at each evaluation.
  std::function<bool()> showsDevelopment = [] { return false; };
  Mail mail;
  ShareFromTop shareFromTop;
  SettingsLinks links;

  // The app's own: AppWorld's settings and analytics, the shared
  // application, the "dev settings" tweak, xdg-email, the share service and
  // the links from the environment.
  static SettingsServices live();
};

}  // namespace tz
