#pragma once

#include <memory>

#include "shell/startup/app_delegate.h"

namespace tz {

// The app: it owns its application delegate and launches through it.
class TezmoApp {
 public:
  TezmoApp() : delegate(std::make_shared<AppDelegate>()) {}
  explicit TezmoApp(std::shared_ptr<AppDelegate> delegate) : delegate(std::move(delegate)) {}

  // The finished launch, handed to the delegate; its answer.
  bool launch(const AppDelegate::LaunchOptions& options = {}) {
    return delegate->applicationDidFinishLaunching(options);
  }

  const std::shared_ptr<AppDelegate> delegate;
};

}  // namespace tz
