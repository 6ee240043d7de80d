#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/url.h"
#include "uikit/window_scene.h"

namespace tz {

class UIWindow;

// The text of the URL that opens the app's page in the system settings.
inline constexpr const char* UIApplicationOpenSettingsURLString = "app-settings:";

// Hands URLs to whatever opens them.
class URLOpener {
 public:
  virtual ~URLOpener() = default;
  virtual bool canOpen(const URL& url) const = 0;
  // Reports on the main queue whether the URL was opened.
  virtual void open(const URL& url, std::function<void(bool)> completion) = 0;
};

// Keeps every URL it is asked to open; for tests. Opening succeeds unless
// `canOpenResult` says no.
class RecordingURLOpener : public URLOpener {
 public:
  bool canOpen(const URL& url) const override;
  void open(const URL& url, std::function<void(bool)> completion) override;
  std::vector<URL> opened;
  bool canOpenResult = true;
};

// Starts the desktop's opener (`xdg-open URL`) as a child process with an
// argument vector, never through a shell; http(s), mailto, tel, file and the
// settings URL are accepted.
class DesktopURLOpener : public URLOpener {
 public:
  explicit DesktopURLOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  bool canOpen(const URL& url) const override;
  void open(const URL& url, std::function<void(bool)> completion) override;

 private:
  std::string program_;
};

// The running application: its scenes, key window and URL opening.
class UIApplication {
 public:
  static UIApplication& shared();

  // Scenes in the order they connected.
  const std::vector<std::shared_ptr<UIScene>>& connectedScenes() const { return scenes_; }
  void connect(const std::shared_ptr<UIScene>& scene);
  void disconnect(const UIScene* scene);
  // The key window of the first foreground-active window scene.
  std::shared_ptr<UIWindow> keyWindow() const;

  bool canOpenURL(const URL& url) const;
  // Options are accepted for compatibility and ignored.
  void open(const URL& url, const std::map<std::string, std::string>& options = {},
            std::function<void(bool)> completion = {});
  // The recording opener under the test harness (runsUnderTestHarness),
  // else the desktop opener.
  void setURLOpener(std::shared_ptr<URLOpener> opener) { opener_ = std::move(opener); }
  const std::shared_ptr<URLOpener>& urlOpener() const { return opener_; }

  bool isIdleTimerDisabled = false;
  int applicationIconBadgeNumber = 0;

  // Drops scenes and puts back the default opener. For tests.
  void reset();

 private:
  UIApplication();
  std::vector<std::shared_ptr<UIScene>> scenes_;
  std::shared_ptr<URLOpener> opener_;
};

}  // namespace tz
