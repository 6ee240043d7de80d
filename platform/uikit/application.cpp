/*
 * Keeps the shared application object: its connected scenes, its key window and a replaceable
 * URLOpener that does the opening. The opener is chosen at construction and again on reset: the
 * recording one under the test harness, and one that launches an external program otherwise. Both
 * openers answer through report, so a given completion runs later on the main queue rather than
 * inside the open call.
 */
#include "uikit/application.h"

#include <algorithm>

#include "dispatch/main_queue.h"
#include "foundation/diagnostics.h"
#include "foundation/process_launch.h"
#include "foundation/test_mode.h"
#include "uikit/window.h"

namespace tz {

namespace {

// Matches the whole URL text, so only the exact settings string counts, not other URLs that share
// its scheme.
bool isSettingsURL(const URL& url) {
  return url.absoluteString() == UIApplicationOpenSettingsURLString;
}

// An empty completion is dropped; any other runs asynchronously on the main queue, even when the
// result is known at once.
void report(std::function<void(bool)> completion, bool success) {
  if (!completion) return;
  MainQueue::shared().async([completion = std::move(completion), success] { completion(success); });
}

std::shared_ptr<URLOpener> defaultOpener() {
  if (runsUnderTestHarness()) {
    return std::make_shared<RecordingURLOpener>();
  }
  return std::make_shared<DesktopURLOpener>();
}

}  // namespace

bool RecordingURLOpener::canOpen(const URL& url) const {
  (void)url;
  return canOpenResult;
}

void RecordingURLOpener::open(const URL& url, std::function<void(bool)> completion) {
  if (canOpenResult) opened.push_back(url);
  report(std::move(completion), canOpenResult);
}

bool DesktopURLOpener::canOpen(const URL& url) const {
  static const char* const schemes[] = {"http", "https", "mailto", "tel", "file"};
  if (isSettingsURL(url)) return true;
  return std::any_of(std::begin(schemes), std::end(schemes),
                     [&](const char* scheme) { return url.scheme() == scheme; });
}

void DesktopURLOpener::open(const URL& url, std::function<void(bool)> completion) {
  if (!canOpen(url)) {
    report(std::move(completion), false);
    return;
  }
  // The URL is one argument of the opener; no shell ever reads it.
  std::string text = url.absoluteString();
  // A text starting with '-' is refused so the launched program cannot read the URL as a
  // command-line option.
  if (!text.empty() && text.front() == '-') {
    report(std::move(completion), false);
    return;
  }
  auto started = launchProcess({program_, text}, [completion](bool opened) mutable {
    report(std::move(completion), opened);
  });
  if (!started) {
    reportFailure("UIApplication", "could not start " + program_);
    report(std::move(completion), false);
  }
}

UIApplication::UIApplication() : opener_(defaultOpener()) {}

UIApplication& UIApplication::shared() {
  static UIApplication application;
  return application;
}

void UIApplication::connect(const std::shared_ptr<UIScene>& scene) {
  // Null and already connected scenes are ignored; an unattached scene becomes foreground-inactive
  // here, never active.
  if (!scene || std::find(scenes_.begin(), scenes_.end(), scene) != scenes_.end()) return;
  scenes_.push_back(scene);
  if (scene->activationState() == UISceneActivationState::unattached) {
    scene->setActivationState(UISceneActivationState::foregroundInactive);
  }
}

void UIApplication::disconnect(const UIScene* scene) {
  scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                               [&](const auto& held) { return held.get() == scene; }),
                scenes_.end());
}

std::shared_ptr<UIWindow> UIApplication::keyWindow() const {
  for (const auto& scene : scenes_) {
    // A foreground-active window scene without a key window is skipped, and the search goes on to
    // later scenes.
    if (scene->activationState() != UISceneActivationState::foregroundActive) continue;
    if (auto* windowScene = dynamic_cast<UIWindowScene*>(scene.get())) {
      if (auto window = windowScene->keyWindow()) return window;
    }
  }
  return nullptr;
}

bool UIApplication::canOpenURL(const URL& url) const { return opener_ && opener_->canOpen(url); }

void UIApplication::open(const URL& url, const std::map<std::string, std::string>& options,
                         std::function<void(bool)> completion) {
  (void)options;
  // A null opener still reports false through the main queue.
  if (!opener_) {
    report(std::move(completion), false);
    return;
  }
  opener_->open(url, std::move(completion));
}

void UIApplication::reset() {
  scenes_.clear();
  opener_ = defaultOpener();
  isIdleTimerDisabled = false;
  applicationIconBadgeNumber = 0;
}

}  // namespace tz
