#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "uikit/alert_controller.h"

namespace tz {

// Ready-made alerts. Each returns a new controller and presents nothing.

// One default-style action; it is the preferred action when `preferred` is true.
std::shared_ptr<UIAlertController> singleActionAlert(
    std::optional<std::string> title, std::optional<std::string> message, std::string actionTitle,
    bool preferred, std::function<void(UIAlertAction&)> handler = {});

// Cancel, then confirm (both default style, confirm preferred); the
// completion gets true for confirm and false for cancel.
std::shared_ptr<UIAlertController> confirmationAlert(std::optional<std::string> title,
                                                     std::optional<std::string> message,
                                                     std::string confirmTitle,
                                                     std::string cancelTitle,
                                                     std::function<void(bool)> completion);

// Cancel, then settings (both default style, settings preferred). Settings
// calls the completion with true, when one is given, and then opens the
// app's page in the system settings in every case; cancel calls it with false.
std::shared_ptr<UIAlertController> settingsAlert(std::optional<std::string> title,
                                                 std::optional<std::string> message,
                                                 std::string settingsTitle, std::string cancelTitle,
                                                 std::function<void(bool)> completion = {});

// An action sheet: destructive (destructive style), then cancel (cancel
// style, preferred); the completion gets true for the destructive action.
std::shared_ptr<UIAlertController> destructiveActionSheet(std::optional<std::string> title,
                                                          std::optional<std::string> message,
                                                          std::string destructiveTitle,
                                                          std::string cancelTitle,
                                                          std::function<void(bool)> completion);

}  // namespace tz
