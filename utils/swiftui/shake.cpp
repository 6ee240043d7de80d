/*
 * Turns shakes seen by a window into a notification on the default centre, which ShakeViewModifier
 * subscribes views to. ShakeReportingWindow maps the event subtype, windowMotionEnded posts for
 * shakes, and the event is then handed on to UIWindow.
 */
#include "utils/swiftui/shake.h"

#include "combine/notification_center.h"
#include "utils/swiftui/view_modifier.h"

namespace tz {

const std::string& deviceDidShakeNotification() {
  static const std::string name = "device-did-shake-notification";
  return name;
}

void windowMotionEnded(WindowMotion motion, const std::function<void()>& passOn) {
  if (motion == WindowMotion::shake) {
    NotificationCenter::defaultCenter().post(deviceDidShakeNotification());
  }
  if (passOn) passOn();
}

void ShakeReportingWindow::motionEnded(UIEventSubtype motion) {
  // Every subtype other than a shake maps to none, which posts nothing but is still passed on.
  const auto kind =
      motion == UIEventSubtype::motionShake ? WindowMotion::shake : WindowMotion::none;
  windowMotionEnded(kind, [this, motion] { UIWindow::motionEnded(motion); });
}

ui::View ShakeViewModifier::body(ui::Context&, const ui::View& content) const {
  // The subscription lasts as long as the content stays in the tree.
  return content.onReceive(
      NotificationCenter::defaultCenter().publisher(deviceDidShakeNotification()),
      [action = action] {
        if (action) action();
      });
}

ui::View onShake(const ui::View& view, std::function<void()> action) {
  return modified(view, ShakeViewModifier{std::move(action)});
}

}  // namespace tz
