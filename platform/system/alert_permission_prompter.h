#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "system/permission_center.h"

namespace tz {

class UIApplication;
class UIAlertController;

// Asks in the app's window with a system-style alert presented over the
// top-most controller of the key window: "Don't Allow" / "Allow", and for
// tracking "Ask App Not to Track" / "Allow", with "Allow" the preferred
// action (shown bold, taken by Return). Without a window to show it in,
// the answer is that nobody could be asked. Called on the main queue.
class AlertPermissionPrompter : public PermissionPrompter {
 public:
  explicit AlertPermissionPrompter(UIApplication& application) : application_(application) {}
  void ask(PermissionKind kind, std::function<void(std::optional<bool>)> answer) override;

  // The alert for a kind, with its two actions wired to `answer`.
  static std::shared_ptr<UIAlertController> makeAlert(
      PermissionKind kind, std::function<void(std::optional<bool>)> answer);

 private:
  UIApplication& application_;
};

}  // namespace tz
