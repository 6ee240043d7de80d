#include "uikit/alert_controller.h"

#include <algorithm>

#include "foundation/diagnostics.h"
#include "uikit/button.h"
#include "uikit/label.h"
#include "uikit/screen.h"
#include "uikit/stack_view.h"

namespace tz {

UIAlertController::UIAlertController(std::optional<std::string> title,
                                     std::optional<std::string> message,
                                     UIAlertControllerStyle style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
  modalPresentationStyle = UIModalPresentationStyle::overFullScreen;
  modalTransitionStyle = UIModalTransitionStyle::crossDissolve;
  this->title = alertTitle_.value_or("");
}

void UIAlertController::addAction(const std::shared_ptr<UIAlertAction>& action) {
  if (!action) return;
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
  if (!action || std::find(actions_.begin(), actions_.end(), action) != actions_.end()) {
    preferred_ = action;
  }
}

bool UIAlertController::tapAction(const std::shared_ptr<UIAlertAction>& action) {
  if (!action || !action->isEnabled || tapped_) return false;
  if (std::find(actions_.begin(), actions_.end(), action) == actions_.end()) return false;
  tapped_ = true;
  auto keep = std::static_pointer_cast<UIAlertController>(shared_from_this());
  auto handler = action->handler();
  auto run = [keep, action, handler] {
    if (handler) handler(*action);
  };
  if (presentingViewController()) {
    dismiss(true, run);
  } else {
    run();
  }
  return true;
}

bool UIAlertController::tapAction(const std::string& title) {
  for (const auto& action : actions_) {
    if (action->title() == title) return tapAction(action);
  }
  return false;
}

void UIAlertController::loadView() {
  Rect screen = UIScreen::main().bounds();
  auto root = std::make_shared<UIView>(screen);
  root->setBackgroundColor(Color::white(0, 0.2));
  root->accessibilityIdentifier = "alert";
  setView(root);

  auto box = std::make_shared<UIStackView>();
  box->setAxis(UILayoutConstraintAxis::vertical);
  box->setSpacing(8);
  box->setTranslatesAutoresizingMaskIntoConstraints(false);
  box->setBackgroundColor(Color::dynamic(Color::white(0.17), Color::white(0.97)));
  box->layer().cornerRadius = 14;
  box->setLayoutMargins({16, 16, 16, 16});
  box->setLayoutMarginsRelativeArrangement(true);
  root->addSubview(box);
  if (alertTitle_) {
    auto label = std::make_shared<UILabel>();
    label->setFont(Font::systemFont(17, FontWeight::semibold));
    label->setNumberOfLines(0);
    label->textAlignment = TextAlignment::center;
    label->setText(*alertTitle_);
    box->addArrangedSubview(label);
  }
  if (message_) {
    auto label = std::make_shared<UILabel>();
    label->setFont(Font::systemFont(13));
    label->setNumberOfLines(0);
    label->textAlignment = TextAlignment::center;
    label->setText(*message_);
    box->addArrangedSubview(label);
  }
  // The cancel action goes last in a sheet, as on the platform.
  auto ordered = actions_;
  if (style_ == UIAlertControllerStyle::actionSheet) {
    std::stable_partition(ordered.begin(), ordered.end(), [](const auto& action) {
      return action->style() != UIAlertActionStyle::cancel;
    });
  }
  std::weak_ptr<UIViewController> weak = weak_from_this();
  for (const auto& action : ordered) {
    auto button = std::make_shared<UIButton>(UIButtonType::system);
    button->setTitle(action->title(), UIControlStates::normal);
    if (action->style() == UIAlertActionStyle::destructive) {
      button->setTitleColor(Color(1, 0.23, 0.19), UIControlStates::normal);
    }
    if (action == preferred_)
      button->titleLabel()->setFont(Font::systemFont(17, FontWeight::semibold));
    button->setEnabled(action->isEnabled);
    button->accessibilityIdentifier = "alert-action";
    std::weak_ptr<UIAlertAction> weakAction = action;
    button->addAction(
        [weak, weakAction](UIControl&) {
          auto self = weak.lock();
          auto tapped = weakAction.lock();
          if (self && tapped) static_cast<UIAlertController&>(*self).tapAction(tapped);
        },
        UIControlEvent::touchUpInside);
    box->addArrangedSubview(button);
  }
  double width = style_ == UIAlertControllerStyle::alert ? 270 : screen.size.width - 16;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints = {
      box->widthAnchor().constraintEqualToConstant(width),
      box->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
  };
  if (style_ == UIAlertControllerStyle::alert) {
    constraints.push_back(box->centerYAnchor().constraintEqualTo(root->centerYAnchor()));
  } else {
    constraints.push_back(
        box->bottomAnchor().constraintEqualTo(root->safeAreaLayoutGuide()->bottomAnchor(), -8));
  }
  NSLayoutConstraint::activate(constraints);
}

}  // namespace tz
