#pragma once

#include <functional>
#include <string>

#include "swiftui/view.h"
#include "uikit/window.h"

namespace tz {

// The notification a window posts when the device is shaken.
const std::string& deviceDidShakeNotification();

// The kinds of motion a window is told about.
enum class WindowMotion { none, shake };

// What a window does at the end of a motion event: a shake posts
// deviceDidShakeNotification to the default centre with no object; then the
// motion goes on to `passOn`, the default handling, in every case.
void windowMotionEnded(WindowMotion motion, const std::function<void()>& passOn = {});

// A window that reports the end of each motion through windowMotionEnded.
class ShakeReportingWindow : public UIWindow {
 public:
  using UIWindow::UIWindow;

  void motionEnded(UIEventSubtype motion) override;
};

// Calls `action` for each shake while the view is in the tree.
struct ShakeViewModifier {
  std::function<void()> action;

  ui::View body(ui::Context& context, const ui::View& content) const;
};

// Applies ShakeViewModifier.
ui::View onShake(const ui::View& view, std::function<void()> action);

}  // namespace tz
