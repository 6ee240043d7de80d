#include "uikit/presentation_escape.h"

#include "uikit/alert_controller.h"

namespace tz {
namespace {

bool isSheet(const UIViewController& controller) {
  switch (controller.modalPresentationStyle) {
    case UIModalPresentationStyle::automatic:
    case UIModalPresentationStyle::pageSheet:
    case UIModalPresentationStyle::formSheet:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool cancelTopPresentation(UIWindow& window) {
  auto root = window.rootViewController();
  if (!root) return false;
  std::shared_ptr<UIViewController> top = root;
  while (auto presented = top->presentedViewController()) top = presented;
  if (top == root) return false;
  if (auto* alert = dynamic_cast<UIAlertController*>(top.get())) {
    for (const auto& action : alert->actions()) {
      if (action && action->style() == UIAlertActionStyle::cancel) return alert->tapAction(action);
    }
    return false;
  }
  if (!isSheet(*top) || top->isModalInPresentation()) return false;
  top->dismiss(true);
  return true;
}

}  // namespace tz
