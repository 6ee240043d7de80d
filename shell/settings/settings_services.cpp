/*
 * Assembles the app's live services from AppWorld, the shared application, the tweaks store, one
 * desktop mail launcher and the share service, with the links read from the environment.
 */
#include "shell/settings/settings_services.h"

#include "app/tweaks/tweaks.h"
#include "shell/startup/app_world.h"

namespace tz {

SettingsServices SettingsServices::live() {
  AppWorld& world = AppWorld::shared();
  SettingsServices services;
  services.settings = world.settings;
  services.devSettings = world.devSettings;
  services.analytics = world.analytics;
  services.application = &UIApplication::shared();
  // The tweak is read on each call, so a change takes effect at the next evaluation of the
  // settings screen.
  services.showsDevelopment = [] { return Tweaks::shared().value(Tweaks::devSettings()); };
  // One DesktopMail is shared by both mail closures, which keep it alive through their captures.
  auto mail = std::make_shared<DesktopMail>();
  services.mail.canSendMail = [mail] { return mail->canSendMail(); };
  // When compose returns false, completion is called at once with false, so a launch that fails
  // still gets an answer.
  services.mail.compose = [mail](const MailDraft& draft, std::function<void(bool)> completion) {
    // The launcher calls back only when the program started.
    if (!mail->compose(draft, completion) && completion) completion(false);
  };
  services.shareFromTop = [](const ShareContent& content, const Rect& sourceRect,
                             ShareService::ShareCompletion completion) {
    ShareService::shared().shareFromTop(content, sourceRect, std::move(completion),
                                        UIApplication::shared());
  };
  services.links = SettingsLinks::fromEnvironment();
  return services;
}

}  // namespace tz
