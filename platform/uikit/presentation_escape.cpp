#include "uikit/presentation_escape.h"

#include "uikit/alert_controller.h"

namespace tz {
namespace {

// Sheets, and covers laid over the screen (a picture viewer, a camera),
// close on Escape; full-screen replacements of the screen do not.
bool closesOnEscape(const UIViewController& controller) {
  switch (controller.modalPresentationStyle) {
    case UIModalPresentationStyle::automatic:
    case UIModalPresentationStyle::pageSheet:
    case UIModalPresentationStyle::formSheet:
    case UIModalPresentationStyle::overFullScreen:
      return true;
    default:
      return false;
  }
}

// The frontmost presented controller; nothing when none is presented.
std::shared_ptr<UIViewController> topPresented(UIWindow& window) {
  auto root = window.rootViewController();
  if (!root) return nullptr;
  std::shared_ptr<UIViewController> top = root;
  while (auto presented = top->presentedViewController()) top = presented;
  return top == root ? nullptr : top;
}

}  // namespace

bool cancelTopPresentation(UIWindow& window) {
  auto top = topPresented(window);
  if (!top) return false;
  if (auto* alert = dynamic_cast<UIAlertController*>(top.get())) {
    for (const auto& action : alert->actions()) {
      if (action && action->style() == UIAlertActionStyle::cancel) return alert->tapAction(action);
    }
    return false;
  }
  if (!closesOnEscape(*top) || top->isModalInPresentation()) return false;
  top->dismiss(true);
  return true;
}

bool confirmTopAlert(UIWindow& window) {
  auto top = topPresented(window);
  auto* alert = dynamic_cast<UIAlertController*>(top.get());
  if (!alert) return false;
  auto preferred = alert->preferredAction();
  return preferred && alert->tapAction(preferred);
}

}  // namespace tz
