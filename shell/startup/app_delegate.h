#pragma once

#include <functional>

#include "shell/startup/app_world.h"

namespace tz {

// The application's delegate: starts the services when the launch finishes.
class AppDelegate {
 public:
  using LaunchOptions = ThirdPartyClients::LaunchOptions;

  // Over AppWorld::shared().
  AppDelegate();
  // Over the container `world` gives (tests).
  explicit AppDelegate(std::function<AppWorld&()> world) : world_(std::move(world)) {}

  // Takes the container (building it when nothing has yet) and starts it;
  // then, unless under tests, hands the launch to the Facebook SDK. Always
  // true.
  bool applicationDidFinishLaunching(const LaunchOptions& options);

 private:
  std::function<AppWorld&()> world_;
};

}  // namespace tz
