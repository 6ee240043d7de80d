#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/image.h"
#include "uikit/gesture_recognizer.h"
#include "uikit/image_view.h"
#include "uikit/label.h"
#include "utils/uikit/tab_bar_protocols.h"

namespace tz {

// One item of the home tab bar: an icon over a small title, a soft glow
// behind the selected item, a press that shrinks the icon and plays the
// selection haptic at touch-down, and a tap that calls the tap handler.
class HomeTabBarItemView : public TabBarItemViewable, public UIGestureRecognizerDelegate {
 public:
  static std::shared_ptr<HomeTabBarItemView> make(std::optional<Image> normalIcon,
                                                  std::optional<Image> selectedIcon,
                                                  std::string title);
  // The three items of the home bar; a new view on every call.
  static std::shared_ptr<HomeTabBarItemView> chatItem();
  static std::shared_ptr<HomeTabBarItemView> scanItem();
  static std::shared_ptr<HomeTabBarItemView> settingsItem();

  TabBarItemState state() const override { return state_; }
  // Restyles only when the state changes.
  void setState(TabBarItemState state) override;
  const TapHandler& tapHandler() const override { return tapHandler_; }
  void setTapHandler(TapHandler handler) override { tapHandler_ = std::move(handler); }

  const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UIImageView>& gradientView() const { return gradientView_; }
  const std::string& title() const { return title_; }
  // How many times the item styled itself (construction included).
  int appearanceUpdates() const { return appearanceUpdates_; }

  void onTap();
  void onLongPress(UIGestureRecognizerState state);

  bool shouldRecognizeSimultaneously(UIGestureRecognizer&, UIGestureRecognizer&) override {
    return true;
  }

 private:
  HomeTabBarItemView(std::optional<Image> normalIcon, std::optional<Image> selectedIcon,
                     std::string title);
  void build();
  void updateAppearance();

  std::shared_ptr<UIImageView> iconView_;
  std::shared_ptr<UILabel> titleLabel_;
  std::optional<Image> normalIcon_;
  std::optional<Image> selectedIcon_;
  std::string title_;
  std::shared_ptr<UIImageView> gradientView_;
  TabBarItemState state_ = TabBarItemState::normal;
  TapHandler tapHandler_;
  int appearanceUpdates_ = 0;
};

}  // namespace tz
