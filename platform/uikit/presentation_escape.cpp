#include "uikit/presentation_escape.h"

#include <memory>
#include <vector>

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

// The action that backs out of an alert: its cancel-style action; else,
// beside a preferred action, the one other action (a confirmation whose
// Cancel has the default style); else its only action. None when no rule
// picks exactly one, as among several equal choices.
std::shared_ptr<UIAlertAction> escapeAction(const UIAlertController& alert) {
  const auto& actions = alert.actions();
  for (const auto& action : actions) {
    if (action->style() == UIAlertActionStyle::cancel) return action;
  }
  if (const auto preferred = alert.preferredAction()) {
    std::vector<std::shared_ptr<UIAlertAction>> others;
    for (const auto& action : actions) {
      if (action != preferred) others.push_back(action);
    }
    if (others.size() == 1) return others.front();
  }
  return actions.size() == 1 ? actions.front() : nullptr;
}

// The action that accepts an alert: its preferred action, else its only one.
std::shared_ptr<UIAlertAction> returnAction(const UIAlertController& alert) {
  if (auto preferred = alert.preferredAction()) return preferred;
  const auto& actions = alert.actions();
  return actions.size() == 1 ? actions.front() : nullptr;
}

}  // namespace

bool cancelTopPresentation(UIWindow& window) {
  auto top = topPresented(window);
  if (!top) return false;
  if (auto* alert = dynamic_cast<UIAlertController*>(top.get())) {
    const auto action = escapeAction(*alert);
    return action && alert->tapAction(action);
  }
  if (!closesOnEscape(*top) || top->isModalInPresentation()) return false;
  top->dismiss(true);
  return true;
}

bool confirmTopAlert(UIWindow& window) {
  auto top = topPresented(window);
  auto* alert = dynamic_cast<UIAlertController*>(top.get());
  if (!alert) return false;
  const auto action = returnAction(*alert);
  return action && alert->tapAction(action);
}

}  // namespace tz
