#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/remote_settings/remote_settings_client.h"
#include "app/remote_settings/remote_value_conversion.h"
#include "combine/application_notifications.h"
#include "combine/cancellable.h"
#include "combine/notification_center.h"
#include "combine/published.h"
#include "dispatch/main_queue.h"
#include "services/remote_config/remote_config.h"
#include "utils/core/json_coding.h"

namespace tz {

// The live remote-settings service over the remote configuration: it fetches
// at most hourly, and at every activation of the application, and publishes
// each activated configuration decoded as T. Decoding starts from T's
// defaults for every value (from_json of T). Runs on the main queue.
template <typename T>
class FirebaseRemoteService : public std::enable_shared_from_this<FirebaseRemoteService<T>> {
 public:
  static constexpr double kMinimumFetchInterval = 3600;

  // `remoteConfig` gives the configuration client on first use (the shared one
  // when empty).
  explicit FirebaseRemoteService(T defaults,
                                 std::function<std::shared_ptr<RemoteConfig>()> remoteConfig = {})
      : settings(std::move(defaults)), makeRemoteConfig_(std::move(remoteConfig)) {}

  Published<T> settings;
  std::vector<AnyCancellable> cancellables;

  // Once, on the main queue: interval, activation subscription, apply, fetch.
  void setup() {
    config()->setConfigSettings({kMinimumFetchInterval, config()->configSettings().fetchTimeout});
    std::weak_ptr<FirebaseRemoteService> weak = this->shared_from_this();
    cancellables.push_back(NotificationCenter::defaultCenter()
                               .publisher(kApplicationDidBecomeActiveNotification)
                               .receiveOnMain()
                               .sink([weak](const Notification&) {
                                 if (auto self = weak.lock()) self->fetch();
                               }));
    apply();
    fetch();
  }

  void fetch() {
    std::weak_ptr<FirebaseRemoteService> weak = this->shared_from_this();
    config()->fetchAndActivate(
        [weak](RemoteConfigFetchAndActivateStatus status, const std::optional<Error>&) {
          if (status == RemoteConfigFetchAndActivateStatus::error) return;
          MainQueue::shared().async([weak] {
            if (auto self = weak.lock()) self->apply();
          });
        });
  }

  // Publishes the activated configuration; nothing before any fetch, and
  // nothing when it does not decode.
  void apply() {
    auto remote = config();
    if (remote->lastFetchStatus() == RemoteConfigFetchStatus::noFetchYet) return;
    Data data;
    try {
      data = jsonData(remoteConfigDocument(*remote));
    } catch (const std::exception&) {
      return;
    }
    if (auto decoded = decodeJSONOrNil<T>(data)) settings = std::move(*decoded);
  }

 private:
  std::shared_ptr<RemoteConfig> config() {
    if (!remoteConfig_) {
      remoteConfig_ = makeRemoteConfig_ ? makeRemoteConfig_() : RemoteConfig::shared();
    }
    return remoteConfig_;
  }

  std::function<std::shared_ptr<RemoteConfig>()> makeRemoteConfig_;
  std::shared_ptr<RemoteConfig> remoteConfig_;
};

// The live client over one FirebaseRemoteService, which lives as long as the
// client.
template <typename T>
RemoteSettingsClient<T> makeFirebaseClient(
    T defaults, std::function<std::shared_ptr<RemoteConfig>()> remoteConfig = {}) {
  auto service =
      std::make_shared<FirebaseRemoteService<T>>(std::move(defaults), std::move(remoteConfig));
  return RemoteSettingsClient<T>{
      [service] { return service->settings.value(); },
      [service] { service->setup(); },
      [service] { return service->settings.publisher().receiveOnMain(); },
  };
}

template <typename T>
RemoteSettingsClient<T> RemoteSettingsClient<T>::firebase(T defaults) {
  return makeFirebaseClient(std::move(defaults));
}

}  // namespace tz
