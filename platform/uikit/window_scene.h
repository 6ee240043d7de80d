#pragma once

#include <memory>
#include <string>
#include <vector>

#include "uikit/screen.h"

namespace tz {

class UIWindow;

enum class UISceneActivationState { unattached, foregroundActive, foregroundInactive, background };

class UIScene : public std::enable_shared_from_this<UIScene> {
 public:
  virtual ~UIScene() = default;
  UISceneActivationState activationState() const { return state_; }
  void setActivationState(UISceneActivationState state) { state_ = state; }
  std::string title;

 private:
  UISceneActivationState state_ = UISceneActivationState::unattached;
};

// A scene that shows windows on a screen. It keeps its windows, in the order
// they joined it.
class UIWindowScene : public UIScene {
 public:
  UIScreen& screen() const { return UIScreen::main(); }
  const std::vector<std::shared_ptr<UIWindow>>& windows() const { return windows_; }
  std::shared_ptr<UIWindow> keyWindow() const { return keyWindow_.lock(); }

 private:
  friend class UIWindow;
  std::vector<std::shared_ptr<UIWindow>> windows_;
  std::weak_ptr<UIWindow> keyWindow_;
};

}  // namespace tz
