/*
 * Fakes for app startup tests: each fake client or maker appends a short text to one shared call
 * log when it is made or called, so a test can check the order of startup steps. RecordingWorld
 * bundles the fakes and hands out AppWorld::Makers. Their closures hold shared pointers to the
 * log, defaults and drains, so those stay alive after copying, but two makers capture `this`, so
 * the world must outlive them. ScopedDataRoot and LaunchEnvironment change process-wide state and
 * undo it in their destructors, so the change holds for exactly their scope.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/analytics/analytics.h"
#include "combine/subject.h"
#include "foundation/data_root.h"
#include "foundation/process_info.h"
#include "shell/startup/app_world.h"
#include "temporary_folder.h"
#include "utils/core/soft_assertion.h"

namespace tz::testing {

// The calls the fakes saw, in order, as short texts.
using CallLog = std::shared_ptr<std::vector<std::string>>;

// Keeps every event that passes the analytics object.
class RecordingDrain : public AnalyticsDrain {
 public:
  // Appends a copy with no lock, so events must be sent and read on one thread.
  void send(const AnalyticsEvent& event) override { events.push_back(event); }
  // Kept in the order sent; tests compare the whole vector.
  std::vector<AnalyticsEvent> events;
};

// A remote-settings client whose values the test sends; they reach
// subscribers on the main queue, like the live client's.
struct FakeRemoteSettings {
  explicit FakeRemoteSettings(CallLog log) : log(std::move(log)) {}
  CallLog log;
  PassthroughSubject<RemoteSettings> values;

  // Each call builds a new client around copies of the log pointer and the subject handle taken
  // here.
  RemoteSettingsClient<RemoteSettings> client() const {
    auto subject = values;
    auto calls = log;
    // The current value is a default RemoteSettings, setup only logs, and subscribe logs and then
    // hands out the subject's values.
    return RemoteSettingsClient<RemoteSettings>{
        [] { return RemoteSettings{}; },
        [calls] { calls->push_back("remoteSettings.setup"); },
        [calls, subject] {
          calls->push_back("remoteSettings.subscribe");
          // Values reach subscribers only when the main queue runs, so a test must drain the main
          // queue after each send.
          return subject.publisher().receiveOnMain();
        },
    };
  }
};

// Outside clients that write each call to the log.
inline ThirdPartyClients recordingThirdPartyClients(CallLog log, const NotificationCenter& center) {
  ThirdPartyClients clients;
  clients.facebookFinishLaunching = [log](const ThirdPartyClients::LaunchOptions& options) {
    std::string text = "facebook.finishLaunching";
    // Each option is added as " key=value", in the order the options container iterates.
    for (const auto& [key, value] : options) text += " " + key + "=" + value;
    log->push_back(text);
  };
  clients.facebookSetAdvertiserIdCollectionEnabled = [log](bool enabled) {
    // The flag is logged as on or off.
    log->push_back(std::string("facebook.advertiserIdCollection=") + (enabled ? "on" : "off"));
  };
  clients.firebaseConfigure = [log] { log->push_back("firebase.configure"); };
  clients.appMetricaConfiguration = [log](const std::string& apiKey) {
    log->push_back("appMetrica.configuration " + apiKey);
    // Returns the real factory's result, so a key the factory rejects stops activation, as a
    // startup test checks.
    return AppMetricaSdk::makeConfiguration(apiKey);
  };
  clients.appMetricaActivate = [log](const AppMetricaSdk::Configuration& configuration) {
    log->push_back("appMetrica.activate " + configuration.apiKey());
  };
  clients.tenjinSharedInstance = [log](const std::string& apiKey) {
    log->push_back("tenjin.sharedInstance " + apiKey);
  };
  clients.tenjinOptIn = [log] { log->push_back("tenjin.optIn"); };
  clients.tenjinOptOut = [log] { log->push_back("tenjin.optOut"); };
  clients.tenjinConnect = [log] { log->push_back("tenjin.connect"); };
  clients.createTweaks = [log] { log->push_back("tweaks.create"); };
  clients.setApplicationIconBadgeNumber = [log](int number) {
    log->push_back("application.badge=" + std::to_string(number));
  };
  clients.setIdleTimerDisabled = [log](bool disabled) {
    log->push_back(std::string("application.idleTimerDisabled=") + (disabled ? "yes" : "no"));
  };
  // Fixed keys that show up verbatim in the logged texts; tests compare against these exact
  // strings.
  clients.keys = SdkKeys{.appMetricaApiKey = "0b7e5f3a-2c4d-4e6f-8a9b-1c2d3e4f5a6b",
                         .tenjinApiKey = "TESTKEY0000000000000000000000001"};
  // Only a pointer is kept, so the center must outlive the clients.
  clients.notificationCenter = &center;
  return clients;
}

// A notifications client whose delegate events the test sends.
inline NotificationsClient fakeNotificationsClient(
    const PassthroughSubject<NotificationsClient::DelegateEvent>& events) {
  // Authorization is always notDetermined, a permission request always answers false, every add
  // request finishes with no error, and delegate events are whatever the test sends on the
  // subject.
  return NotificationsClient{
      [] { return NotificationsClient::AuthorizationStatus::notDetermined; },
      [](UNAuthorizationOptions, std::function<void(bool)> done) { done(false); },
      [](UNNotificationRequest, std::function<void(std::optional<Error>)> done) {
        done(std::nullopt);
      },
      [] {},
      events.publisher(),
  };
}

// Files that hold nothing: every read finds no file. Keeps the paths read,
// from any thread.
struct EmptyFiles {
  struct Reads {
    std::mutex mutex;
    std::vector<std::string> paths;
  };
  // Shared, so every copy of the Files value and this object see one list of paths.
  std::shared_ptr<Reads> reads = std::make_shared<Reads>();

  Files files() const {
    auto seen = reads;
    return Files{
        [seen](const URLRepresantable& key) -> Data {
          // Locked because reads may come from any thread.
          std::lock_guard lock(seen->mutex);
          seen->paths.push_back(key.localPath().string());
          // The path is recorded before the throw, so even failed reads are counted; writes and
          // removals do nothing.
          throw Error::described("Tezmo.Files", 4, "no such file");
        },
        [](const Data&, const URLRepresantable&) {},
        [](const URLRepresantable&) {},
        [](const URLRepresantable& key) { return key.url(); },
    };
  }
  // Returns a copy taken under the lock, so the caller can read it while reads go on.
  std::vector<std::string> paths() const {
    std::lock_guard lock(reads->mutex);
    return reads->paths;
  }
};

// Points the data root into a temporary folder while it lives.
class ScopedDataRoot {
 public:
  // folder_ is declared first, so it exists before the body points the override at it; the
  // previous override, possibly none, is saved first.
  ScopedDataRoot() : previous_(dataRootOverride()) { setDataRootOverride(folder_.path()); }
  // Runs before folder_ is destroyed, so the override never points at a removed folder.
  ~ScopedDataRoot() { setDataRootOverride(previous_); }
  // Copies are deleted so the override is restored exactly once.
  ScopedDataRoot(const ScopedDataRoot&) = delete;
  ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;
  const std::filesystem::path& path() const { return folder_.path(); }

 private:
  TemporaryFolder folder_;
  std::optional<std::filesystem::path> previous_;
};

// Every service of the container, made from fakes that record their making
// and their calls in one log.
struct RecordingWorld {
  // Declared first, so it is destroyed last and the data root stays redirected while the other
  // members are torn down.
  ScopedDataRoot dataRoot;
  CallLog log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<UserDefaults> defaults = UserDefaults::inMemory();
  std::shared_ptr<RecordingDrain> drain = std::make_shared<RecordingDrain>();
  // Holds the same recording drain, so events from the analytics the maker builds land in `drain`.
  std::vector<std::shared_ptr<AnalyticsDrain>> drains{drain};
  FakeRemoteSettings remote{log};
  PassthroughSubject<NotificationsClient::DelegateEvent> notificationEvents;
  NotificationCenter center;
  EmptyFiles files;
  // Empty until the history maker runs; then it is the clock that maker was given.
  std::function<Date()> historyClock;

  AppWorld::Makers makers() {
    AppWorld::Makers makers;
    auto calls = log;
    auto storage = defaults;
    // A fixed date, so every run sees the same time.
    makers.date = [] { return Date::fromReferenceDate(1000); };
    // Settings, dev settings, analytics and history all share the same in-memory defaults, so a
    // value one writes the others can read.
    makers.settings = [calls, storage] {
      calls->push_back("make settings");
      return std::make_shared<AppSettings>(storage);
    };
    makers.devSettings = [calls, storage] {
      calls->push_back("make devSettings");
      return std::make_shared<DevSettings>(storage);
    };
    // The Files value is made now and shares the read list with `files`, so paths read later show
    // up in files.paths().
    makers.files = [calls, fakeFiles = files.files()] {
      calls->push_back("make files");
      return fakeFiles;
    };
    // Built now; values sent later on remote.values reach whoever subscribes through it.
    makers.remoteSettings = [calls, client = remote.client()] {
      calls->push_back("make remoteSettings");
      return client;
    };
    makers.analytics = [calls, storage, sinks = drains] {
      calls->push_back("make analytics");
      return std::make_shared<Analytics>(storage, sinks);
    };
    // Always reports a disconnected network.
    makers.network = [calls] {
      calls->push_back("make network");
      return NetworkMonitor::constant(NetworkStatus::disconnected());
    };
    makers.notificationsClient = [calls, events = notificationEvents] {
      calls->push_back("make notifications");
      return fakeNotificationsClient(events);
    };
    // Built from the settings the caller passes, not from a new settings object.
    makers.haptics = [calls](std::shared_ptr<AppSettings> settings) {
      calls->push_back("make haptics");
      return std::make_shared<Haptics>(std::move(settings));
    };
    // Captures `this` to store the clock it was given in historyClock.
    makers.history = [calls, storage, this](Files files, std::function<Date()> date) {
      calls->push_back("make history");
      historyClock = date;
      return std::make_shared<ChatHistory>(FilePath::chatMetas(),
                                           ChatHistoryServices{files, storage, date});
    };
    makers.thirdPartyClients = [calls, this] {
      calls->push_back("make thirdParty");
      // Passes the world's own center, so posting on `center` reaches the clients' handlers.
      return recordingThirdPartyClients(calls, center);
    };
    return makers;
  }

  // Names of the plain events that passed the analytics object.
  std::vector<AnalyticsEvent> events() const { return drain->events; }
};

// Makes the process look like the app outside tests (or a preview) while it
// lives, and puts the error tracker back afterwards.
class LaunchEnvironment {
 public:
  // The current error tracker is saved so the destructor can put it back.
  explicit LaunchEnvironment(std::optional<std::string> previews = std::nullopt)
      : tracker_(errorTracker.get()) {
    // Both test markers are removed so the code under test acts as it does outside tests.
    ProcessInfo::setEnvironmentOverride("TEZMO_RUNNING_TESTS", std::nullopt);
    ProcessInfo::setEnvironmentOverride("XCTestConfigurationFilePath", std::nullopt);
    // An empty value leaves the preview variable unset; any string sets it.
    ProcessInfo::setEnvironmentOverride("XCODE_RUNNING_FOR_PREVIEWS", std::move(previews));
  }
  // The overrides are removed, not set back to earlier overrides, so nesting two of these leaves
  // none in place.
  ~LaunchEnvironment() {
    ProcessInfo::removeEnvironmentOverride("TEZMO_RUNNING_TESTS");
    ProcessInfo::removeEnvironmentOverride("XCTestConfigurationFilePath");
    ProcessInfo::removeEnvironmentOverride("XCODE_RUNNING_FOR_PREVIEWS");
    // Undoes any change to the error tracker made while this lived.
    errorTracker = tracker_;
  }
  LaunchEnvironment(const LaunchEnvironment&) = delete;
  LaunchEnvironment& operator=(const LaunchEnvironment&) = delete;

 private:
  std::shared_ptr<ErrorTracker> tracker_;
};

}  // namespace tz::testing
