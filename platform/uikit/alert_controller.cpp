/*
 * Keeps an alert's actions and preferred action, and builds its view in loadView. That view is a
 * dimmed full-screen root holding either a centred panel or an action-sheet column pinned to the
 * bottom. A factory makes each button and routes its tap back to tapAction. tapAction lets one tap
 * through per controller, dismisses the alert if it is presented, then runs the handler.
 */
#include "uikit/alert_controller.h"

#include <algorithm>

#include "dispatch/weak_guard.h"
#include "foundation/diagnostics.h"
#include "uikit/button.h"
#include "uikit/detail/alert_views.h"
#include "uikit/layout_constraint.h"
#include "uikit/screen.h"

namespace tz {

UIAlertController::UIAlertController(std::optional<std::string> title,
                                     std::optional<std::string> message,
                                     UIAlertControllerStyle style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
  modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
  modalTransitionStyle = UIModalTransitionStyle::crossDissolve;
  // The inherited title becomes an empty string when the alert has none.
  this->title = alertTitle_.value_or("");
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
  if (!action) return;
  // Only a second cancel action is refused; default and destructive actions may be added in any
  // number.
  if (action->style() == UIAlertActionStyle::cancel &&
      std::any_of(actions_.begin(), actions_.end(), [](const auto& existing) {
        return existing->style() == UIAlertActionStyle::cancel;
      })) {
    reportMisuse("UIAlertController", "an alert can have only one cancel action");
    return;
  }
  actions_.push_back(action);
}

void UIAlertController::setPreferredAction(const std::shared_ptr<UIAlertAction>& action) {
  // A null action clears the preferred action; an action not in the list leaves it unchanged.
  if (!action || std::find(actions_.begin(), actions_.end(), action) != actions_.end()) {
    preferred_ = action;
  }
}

bool UIAlertController::tapAction(const std::shared_ptr<UIAlertAction>& action) {
  // tapped_ is set before dismissal, so any later tap fails, even on a different action.
  if (!action || !action->isEnabled || tapped_) return false;
  if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
  tapped_ = true;
  // The controller holds a strong reference to itself in run, so it stays alive through the
  // dismissal until the handler has run.
  auto keep = std::static_pointer_cast<UIAlertController>(shared_from_this());
  auto handler = action->handler();
  auto run = [keep, action, handler] {
    if (handler) handler(*action);
  };
  // When the alert is not presented, the handler runs at once, synchronously.
  if (presentingViewController()) {
    dismiss(true, run);
  } else {
    run();
  }
  return true;
}

bool UIAlertController::tapAction(const std::string& title) {
  for (const auto& action : actions_) {
    // The first action whose title equals the string wins; untitled actions never match.
    if (action->title() == title) return tapAction(action);
  }
  return false;
}

namespace {

// Centred at its width, within the window's safe area and margins: a panel
// taller than that keeps to it and scrolls its message.
std::vector<std::shared_ptr<NSLayoutConstraint>> alertPanelPlacement(UIView& box, UIView& root) {
  using namespace detail::alert_look;
  const auto safe = root.safeAreaLayoutGuide();
  auto width = box.widthAnchor().constraintEqualToConstant(kAlertWidth);
  // One step below required, so the constraint that keeps the panel inside the root's width minus
  // both margins wins on narrow screens.
  width->setPriority(UILayoutPriorityRequired - 1);
  auto centerY = box.centerYAnchor().constraintEqualTo(root.centerYAnchor());
  // Centring gives way to the required top and bottom limits, so a tall panel is held between the
  // safe-area margins.
  centerY->setPriority(UILayoutPriorityDefaultHigh - 100);
  return {
      width,
      box.widthAnchor().constraintLessThanOrEqualTo(root.widthAnchor(), 1, -2 * kAlertMargin),
      box.centerXAnchor().constraintEqualTo(root.centerXAnchor()),
      centerY,
      box.topAnchor().constraintGreaterThanOrEqualTo(safe->topAnchor(), kAlertMargin),
      box.bottomAnchor().constraintLessThanOrEqualTo(safe->bottomAnchor(), -kAlertMargin),
  };
}

}  // namespace

void UIAlertController::loadView() {
  Rect screen = UIScreen::main().bounds();
  auto root = std::make_shared<UIView>(screen);
  // White level 0 at alpha 0.2: a translucent dim behind the panel or sheet.
  root->setBackgroundColor(Color::white(0, 0.2));
  root->accessibilityIdentifier = "alert";
  setView(root);

  // The factory captures the controller weakly and each action weakly, so the buttons keep neither
  // alive; a tap after either is gone does nothing.
  const detail::AlertButtonFactory makeButton =
      [weak = weakOf(*this)](const std::shared_ptr<UIAlertAction>& action) {
        auto button = std::make_shared<UIButton>(UIButtonType::system);
        button->setTitle(action->title(), UIControlState::normal());
        if (action->style() == UIAlertActionStyle::destructive) {
          button->setTitleColor(Color(1, 0.23, 0.19), UIControlState::normal());
        }
        // The button's enabled state is read when the view loads; tapAction checks isEnabled again
        // at the moment of the tap.
        button->setEnabled(action->isEnabled);
        button->accessibilityIdentifier = "alert-action";
        std::weak_ptr<UIAlertAction> weakAction = action;
        button->addAction(guardWeak(weak,
                                    [weakAction](UIAlertController& self, UIControl&) {
                                      if (auto tapped = weakAction.lock()) self.tapAction(tapped);
                                    }),
                          UIControlEvents::touchUpInside());
        return button;
      };
  std::shared_ptr<UIView> box;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints;
  if (style_ == UIAlertControllerStyle::alert) {
    box = detail::makeAlertPanel(alertTitle_, message_, actions_, preferred_, makeButton);
    root->addSubview(box);
    constraints = alertPanelPlacement(*box, *root);
  } else {
    box = detail::makeActionSheetColumn(alertTitle_, message_, actions_, preferred_, makeButton);
    root->addSubview(box);
    // The sheet spans the root's width less a margin on each side and sits that margin above the
    // safe-area bottom.
    constexpr double margin = detail::alert_look::kSheetMargin;
    constraints = {
        box->leadingAnchor().constraintEqualTo(root->leadingAnchor(), margin),
        box->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -margin),
        box->bottomAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->bottomAnchor(), -margin),
    };
  }
  // The constraints are activated only after the box is in the root, since they tie the box to the
  // root and its safe-area guide.
  NSLayoutConstraint::activate(constraints);
}

}  // namespace tz
