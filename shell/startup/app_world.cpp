/*
 * Builds the app's service container from maker functions and runs its launch and exit steps. The
 * constructor calls the makers in field order, so later makers are handed earlier fields: haptics
 * gets settings, and history gets the guarded files and the clock. shared() creates the container
 * once, start() runs the launch work outside tests, and finishSaves() drains pending writes before
 * exit.
 */
#include "shell/startup/app_world.h"

#include "system/permission_center.h"
#include "system/user_notification_center.h"
#include "utils/core/environment.h"
#include "utils/core/soft_assertion.h"

namespace tz {

AppWorld::Makers AppWorld::Makers::live() {
  Makers makers;
  makers.date = [] { return Date::now(); };
  makers.settings = [] { return std::make_shared<AppSettings>(); };
  makers.devSettings = [] { return std::make_shared<DevSettings>(); };
  makers.files = [] { return Files::live(); };
  makers.defaults = [] { return UserDefaults::standard(); };
  makers.remoteSettings = [] { return RemoteSettings::defaultClient(); };
  makers.analytics = [] { return Analytics::shared(); };
  makers.network = [] { return NetworkMonitor::live(); };
  makers.notificationsClient = [] { return NotificationsClient::live(UserDefaults::standard()); };
  makers.haptics = [](std::shared_ptr<AppSettings> settings) {
    return std::make_shared<Haptics>(std::move(settings));
  };
  makers.history = [](Files files, std::function<Date()> date) {
    return std::make_shared<ChatHistory>(
        FilePath::chatMetas(),
        ChatHistoryServices{std::move(files), UserDefaults::standard(), std::move(date)});
  };
  makers.thirdPartyClients = [] { return ThirdPartyClients::live(); };
  makers.systemStateFiles = [](Files files) {
    // The writer captures the guarded files by value, so the permission and notification centers
    // keep writing through them after this maker returns.
    StateFileWriter writer = [files](const std::filesystem::path& file, const Data& data) {
      files.writeData(data, URL::fileURLWithPath(file.string()));
    };
    PermissionCenter::shared()->setStateWriter(writer);
    UserNotificationCenter::current()->setStateWriter(writer);
  };
  return makers;
}

// Members initialize in declaration order, not in the order of this list; saveFailures is declared
// before files, and files before history, so each one is built before anything that uses it.
AppWorld::AppWorld(const Makers& makers)
    : date(makers.date),
      settings(makers.settings()),
      devSettings(makers.devSettings()),
      saveFailures(SaveFailures::make()),
      files(saveFailures->guarded(makers.files())),
      remoteSettings(makers.remoteSettings()),
      analytics(makers.analytics()),
      network(makers.network()),
      notifications(std::make_shared<NotificationsService>(
          makers.notificationsClient(), [analytics = analytics] { return analytics; })),
      haptics(makers.haptics(settings)),
      history(makers.history(files, date)),
      thirdParty(std::make_shared<ThirdParty>(makers.thirdPartyClients())) {
  setAppHaptics(haptics);
  if (makers.defaults) saveFailures->watch(makers.defaults());
  if (makers.systemStateFiles) {
    // makers.files() is called a second time, so the permission state gets its own Files guarded
    // under SavedData::permissions, apart from the main files field.
    makers.systemStateFiles(saveFailures->guarded(makers.files(), SavedData::permissions));
  }
}

AppWorld& AppWorld::shared() {
  // The pointer is never deleted, so the container outlives static destructors at exit; a
  // function-local static is initialized only once, even when first calls race.
  static AppWorld* const world = new AppWorld(Makers::live());
  return *world;
}

void AppWorld::start() {
  if (Environment::isRunningTests()) return;
  errorTracker = analytics;
  analytics->setEnabled(true);
  if (devSettings->freshStart.value()) settings->onboard = false;
  thirdParty->start({settings, remoteSettings, analytics});
  notifications->startAnalytics();
}

void AppWorld::finishSaves() {
  history->waitForWrites();
  saveFailures->waitForRetries();
  saveFailures->retry();
}

}  // namespace tz
