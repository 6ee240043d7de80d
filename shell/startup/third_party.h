#pragma once

#include <memory>

#include "app/analytics/analytics.h"
#include "app/remote_settings/remote_settings.h"
#include "app/settings/app_settings.h"
#include "combine/cancellable.h"
#include "shell/startup/third_party_clients.h"

namespace tz {

// Starts the outside services' clients and follows the user's attribution
// consent. Main queue only.
class ThirdParty : public std::enable_shared_from_this<ThirdParty> {
 public:
  // What start() works with: the app's services.
  struct Services {
    std::shared_ptr<AppSettings> settings;
    RemoteSettingsClient<RemoteSettings> remoteSettings;
    std::shared_ptr<Analytics> analytics;
  };

  // Does nothing else: no client is called before start().
  explicit ThirdParty(ThirdPartyClients clients) : clients_(std::move(clients)) {}
  ThirdParty(const ThirdParty&) = delete;
  ThirdParty& operator=(const ThirdParty&) = delete;

  // Called once at launch: advertiser-id collection, Firebase and the remote
  // settings (not in previews), AppMetrica (not in previews), Tenjin, the
  // tweaks, the become-active handler, then the consent handler, which runs
  // at once with the stored consent and again at every change.
  void start(Services services);

  // True from the first agreed consent of this run on.
  bool isStarted() const { return isStarted_; }
  const ThirdPartyClients& clients() const { return clients_; }

 private:
  void becameActive();
  // Agreed: opt in, and the first time in this run register the user's
  // cohort from the first remote settings and connect. Disagreed: opt out.
  void handleConsent(ConsentStatus status);

  ThirdPartyClients clients_;
  Services services_;
  bool isStarted_ = false;
  CancellableSet cancellables_;
};

}  // namespace tz
