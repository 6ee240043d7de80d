#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/attributed_string.h"
#include "graphics/image.h"
#include "uikit/view_controller.h"

namespace tz {

enum class UIAlertControllerStyle { actionSheet, alert };
enum class UIAlertActionStyle { defaultStyle, cancel, destructive };

class UIAlertAction {
 public:
  using Handler = std::function<void(UIAlertAction&)>;
  UIAlertAction(std::optional<std::string> title, UIAlertActionStyle style, Handler handler = {})
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

  const std::optional<std::string>& title() const { return title_; }
  UIAlertActionStyle style() const { return style_; }
  bool isEnabled = true;
  // Shown before the title in an action sheet, in the sheet's tint.
  std::optional<Image> image;
  // The title's place in its row when the action has an image: left puts
  // the image and title at the row's leading edge.
  TextAlignment titleTextAlignment = TextAlignment::center;
  const Handler& handler() const { return handler_; }

 private:
  std::optional<std::string> title_;
  UIAlertActionStyle style_;
  Handler handler_;
};

// An alert or action sheet. Each action is a button; tapping one (on screen
// or with tapAction) dismisses the alert and then calls the action's
// handler.
class UIAlertController : public UIViewController {
 public:
  UIAlertController(std::optional<std::string> title, std::optional<std::string> message,
                    UIAlertControllerStyle style);

  const std::optional<std::string>& alertTitle() const { return alertTitle_; }
  const std::optional<std::string>& message() const { return message_; }
  UIAlertControllerStyle preferredStyle() const { return style_; }

  // A second cancel action is refused (reported on the misuse channel).
  void addAction(const std::shared_ptr<UIAlertAction>& action);
  const std::vector<std::shared_ptr<UIAlertAction>>& actions() const { return actions_; }
  std::shared_ptr<UIAlertAction> preferredAction() const { return preferred_; }
  // Must be one of the actions; anything else is ignored.
  void setPreferredAction(const std::shared_ptr<UIAlertAction>& action);

  // Taps the action's button: false for an unknown or disabled action.
  bool tapAction(const std::shared_ptr<UIAlertAction>& action);
  bool tapAction(const std::string& title);

  void loadView() override;

 private:
  std::optional<std::string> alertTitle_;
  std::optional<std::string> message_;
  UIAlertControllerStyle style_;
  std::vector<std::shared_ptr<UIAlertAction>> actions_;
  std::shared_ptr<UIAlertAction> preferred_;
  bool tapped_ = false;
};

}  // namespace tz
