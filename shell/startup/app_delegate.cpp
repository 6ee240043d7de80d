/*
 * Takes the container through the stored accessor, starts it, and forwards the launch options to
 * the Facebook SDK except under tests.
 */
#include "shell/startup/app_delegate.h"

#include "utils/core/environment.h"

namespace tz {

AppDelegate::AppDelegate() : world_([]() -> AppWorld& { return AppWorld::shared(); }) {}

bool AppDelegate::applicationDidFinishLaunching(const LaunchOptions& options) {
  AppWorld& world = world_();
  world.start();
  if (!Environment::isRunningTests()) {
    world.thirdParty->clients().facebookFinishLaunching(options);
  }
  return true;
}

}  // namespace tz
