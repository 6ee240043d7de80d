#pragma once

#include <functional>
#include <memory>

#include "app/analytics/analytics.h"
#include "app/files/files.h"
#include "app/files/save_failures.h"
#include "app/haptics/haptics.h"
#include "app/network/network_monitor.h"
#include "app/notifications/notifications_service.h"
#include "app/remote_settings/remote_settings.h"
#include "app/settings/app_settings.h"
#include "app/settings/dev_settings.h"
#include "chat/history/chat_history.h"
#include "foundation/date.h"
#include "shell/startup/third_party.h"

namespace tz {

// The one container of the app's long-lived services. Every screen and
// service reaches them through AppWorld::shared().
class AppWorld {
 public:
  // How each service is made. The container calls them one after the other,
  // in the order of its fields. live() makes the app's own services; tests
  // pass recording fakes.
  struct Makers {
    std::function<Date()> date;
    std::function<std::shared_ptr<AppSettings>()> settings;
    std::function<std::shared_ptr<DevSettings>()> devSettings;
    std::function<Files()> files;
    // The user defaults whose failed writes are reported; none when empty.
    std::function<std::shared_ptr<UserDefaults>()> defaults;
    std::function<RemoteSettingsClient<RemoteSettings>()> remoteSettings;
    std::function<std::shared_ptr<Analytics>()> analytics;
    std::function<NetworkMonitor()> network;
    std::function<NotificationsClient()> notificationsClient;
    std::function<std::shared_ptr<Haptics>(std::shared_ptr<AppSettings>)> haptics;
    // Given the container's files and clock.
    std::function<std::shared_ptr<ChatHistory>(Files, std::function<Date()>)> history;
    std::function<ThirdPartyClients()> thirdPartyClients;
    // Given files that report to saveFailures as the user's permission
    // answers: the system's stand-ins write their state through them.
    std::function<void(Files)> systemStateFiles;

    static Makers live();
  };

  explicit AppWorld(const Makers& makers);
  AppWorld(const AppWorld&) = delete;
  AppWorld& operator=(const AppWorld&) = delete;

  // The process-wide container: built from Makers::live() on first access
  // (safe against two first accesses at once) and never released.
  static AppWorld& shared();

  // The launch sequence, once, on the main queue. Nothing under tests.
  // Otherwise: analytics becomes the error tracker and is enabled, the
  // "fresh-start" switch clears the onboarding flag, the outside services
  // start, and the notification analytics follow the notification events.
  void start();
  // Before exit: waits for the chats' writes (not for chats still being
  // read) and the retries under way, then tries the owed saves once more;
  // saveFailures->owedNow() tells what is still not saved.
  void finishSaves();

  // The clock of chats' created and modified dates.
  const std::function<Date()> date;
  const std::shared_ptr<AppSettings> settings;
  const std::shared_ptr<DevSettings> devSettings;
  // The failed saves of the user's data, shown by the app's scene.
  const std::shared_ptr<SaveFailures> saveFailures;
  // The app's files; their failed writes report to saveFailures.
  const Files files;
  const RemoteSettingsClient<RemoteSettings> remoteSettings;
  const std::shared_ptr<Analytics> analytics;
  const NetworkMonitor network;
  const std::shared_ptr<NotificationsService> notifications;
  const std::shared_ptr<Haptics> haptics;
  // The saved chats, over "chat/metas.json" in the documents folder.
  const std::shared_ptr<ChatHistory> history;
  const std::shared_ptr<ThirdParty> thirdParty;
};

}  // namespace tz
