#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "system/permission_center.h"
#include "uikit/application.h"
#include "uikit/view_controller.h"

namespace tz {

class UIButton;

// The app's page of the system settings: one row per permission with a
// switch-like button, so a user who refused can change their mind. A change
// takes effect at once in the permission centre.
class PermissionSettingsController : public UIViewController {
 public:
  explicit PermissionSettingsController(std::shared_ptr<PermissionCenter> center);
  ~PermissionSettingsController() override;

  void loadView() override;

  // The row button of a kind (for tests and keyboard use); none before the
  // view is loaded.
  std::shared_ptr<UIButton> toggle(PermissionKind kind) const;
  // The text a row shows for a status: "On", "Off" or "Not asked".
  static const char* stateText(PermissionStatus status);

 private:
  void refresh();

  std::shared_ptr<PermissionCenter> center_;
  int observer_ = 0;
  std::vector<std::pair<PermissionKind, std::shared_ptr<UIButton>>> toggles_;
};

// Opens the settings URL by presenting the settings page over the top-most
// controller of the key window; every other URL goes to the opener it wraps.
class SettingsPageURLOpener : public URLOpener {
 public:
  SettingsPageURLOpener(std::shared_ptr<URLOpener> inner, std::shared_ptr<PermissionCenter> center,
                        UIApplication& application);
  bool canOpen(const URL& url) const override;
  void open(const URL& url, std::function<void(bool)> completion) override;

 private:
  std::shared_ptr<URLOpener> inner_;
  std::shared_ptr<PermissionCenter> center_;
  UIApplication& application_;
};

}  // namespace tz
