/*
 * Builds preset UIAlertController instances from a title, a message and one or two actions whose
 * taps report back to the caller. Two helpers keep the builders short: makeAction wraps the action
 * constructor, and answering turns a bool completion into a tap handler that passes a fixed
 * answer. Each builder adds its actions in a fixed order and marks one of them as preferred.
 * settingsAlert also opens the system settings through openSettings on the shared application.
 */
#include "utils/uikit/alerts.h"

#include "uikit/application.h"
#include "utils/uikit/application_helpers.h"

namespace tz {

namespace {

std::shared_ptr<UIAlertAction> makeAction(std::string title, UIAlertActionStyle style,
                                          UIAlertAction::Handler handler) {
  return std::make_shared<UIAlertAction>(std::move(title), style, std::move(handler));
}

// The completion is moved into the handler; an empty one makes the handler do nothing, so callers
// may pass none.
UIAlertAction::Handler answering(std::function<void(bool)> completion, bool answer) {
  return [completion = std::move(completion), answer](UIAlertAction&) {
    if (completion) completion(answer);
  };
}

}  // namespace

std::shared_ptr<UIAlertController> singleActionAlert(std::optional<std::string> title,
                                                     std::optional<std::string> message,
                                                     std::string actionTitle, bool preferred,
                                                     std::function<void(UIAlertAction&)> handler) {
  auto alert = std::make_shared<UIAlertController>(std::move(title), std::move(message),
                                                   UIAlertControllerStyle::alert);
  UIAlertAction::Handler onTap;
  // With no handler, onTap stays empty and the action is built with an empty handler.
  if (handler) onTap = [handler = std::move(handler)](UIAlertAction& action) { handler(action); };
  auto action = makeAction(std::move(actionTitle), UIAlertActionStyle::defaultStyle, onTap);
  alert->addAction(action);
  // The same action object that was added is the one marked preferred.
  if (preferred) alert->setPreferredAction(action);
  return alert;
}

std::shared_ptr<UIAlertController> confirmationAlert(std::optional<std::string> title,
                                                     std::optional<std::string> message,
                                                     std::string confirmTitle,
                                                     std::string cancelTitle,
                                                     std::function<void(bool)> completion) {
  auto alert = std::make_shared<UIAlertController>(std::move(title), std::move(message),
                                                   UIAlertControllerStyle::alert);
  // Each answering call takes its own copy of completion, so both handlers can call it.
  alert->addAction(makeAction(std::move(cancelTitle), UIAlertActionStyle::defaultStyle,
                              answering(completion, false)));
  auto confirm = makeAction(std::move(confirmTitle), UIAlertActionStyle::defaultStyle,
                            answering(completion, true));
  alert->addAction(confirm);
  alert->setPreferredAction(confirm);
  return alert;
}

std::shared_ptr<UIAlertController> settingsAlert(std::optional<std::string> title,
                                                 std::optional<std::string> message,
                                                 std::string settingsTitle, std::string cancelTitle,
                                                 std::function<void(bool)> completion) {
  auto alert = std::make_shared<UIAlertController>(std::move(title), std::move(message),
                                                   UIAlertControllerStyle::alert);
  alert->addAction(makeAction(std::move(cancelTitle), UIAlertActionStyle::defaultStyle,
                              answering(completion, false)));
  auto settings = makeAction(std::move(settingsTitle), UIAlertActionStyle::defaultStyle,
                             [completion](UIAlertAction&) {
                               if (completion) completion(true);
                               openSettings(UIApplication::shared());
                             });
  alert->addAction(settings);
  alert->setPreferredAction(settings);
  return alert;
}

std::shared_ptr<UIAlertController> destructiveActionSheet(std::optional<std::string> title,
                                                          std::optional<std::string> message,
                                                          std::string destructiveTitle,
                                                          std::string cancelTitle,
                                                          std::function<void(bool)> completion) {
  auto sheet = std::make_shared<UIAlertController>(std::move(title), std::move(message),
                                                   UIAlertControllerStyle::actionSheet);
  // Here the action added first is the one that answers true, unlike the two alerts, where cancel
  // comes first.
  sheet->addAction(makeAction(std::move(destructiveTitle), UIAlertActionStyle::destructive,
                              answering(completion, true)));
  auto cancel =
      makeAction(std::move(cancelTitle), UIAlertActionStyle::cancel, answering(completion, false));
  sheet->addAction(cancel);
  // The cancel-style action is preferred in the sheet, whereas the alerts prefer their affirmative
  // action.
  sheet->setPreferredAction(cancel);
  return sheet;
}

}  // namespace tz
