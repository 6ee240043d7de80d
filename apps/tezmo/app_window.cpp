/*
 * Builds the window scene and key window that show a root controller, and installs the
 * process-wide permission prompter, settings URL opener and fonts. The install functions are
 * free-standing and act on shared singletons, so they can run before or after a window exists.
 */
#include "app_window.h"

#include "foundation/process_info.h"
#include "graphics/font_families.h"
#include "system/alert_permission_prompter.h"
#include "system/permission_center.h"
#include "system/permission_settings.h"
#include "uikit/application.h"

namespace tz {

// The scene is active and connected before the window is made on it, so the window is made key on
// a scene the application already knows.
AppWindow::AppWindow(std::shared_ptr<UIViewController> root)
    : scene_(std::make_shared<UIWindowScene>()) {
  scene_->setActivationState(UISceneActivationState::foregroundActive);
  UIApplication::shared().connect(scene_);
  window_ = std::make_shared<UIWindow>(scene_);
  window_->setRootViewController(root);
  window_->makeKeyAndVisible();
}

// The scene is still held here, since members are destroyed only after this body runs.
AppWindow::~AppWindow() { UIApplication::shared().disconnect(scene_.get()); }

namespace {

// A fixed answer from the environment (scripted runs) stays in force.
bool answersFixed() {
  const auto fixed = ProcessInfo::environment(PermissionCenter::kAnswerSetting);
  // Any other value, an unset variable included, counts as not fixed.
  return fixed == "grant" || fixed == "deny";
}

}  // namespace

void installWindowPrompts() {
  UIApplication& application = UIApplication::shared();
  auto center = PermissionCenter::shared();
  if (!answersFixed()) center->setPrompter(std::make_shared<AlertPermissionPrompter>(application));
  // The new opener is given the previous one along with the center. It is installed even when the
  // answers are fixed, unlike the prompter.
  application.setURLOpener(
      std::make_shared<SettingsPageURLOpener>(application.urlOpener(), center, application));
}

void installUnattendedPrompts() {
  if (!answersFixed()) {
    PermissionCenter::shared()->setPrompter(std::make_shared<UnattendedPermissionPrompter>());
  }
}

void installAppFonts() { setFontFamilies(FontFamilies{{"Inter"}, {"DejaVu Sans Mono"}}); }

}  // namespace tz
