#pragma once

#include <memory>
#include <optional>
#include <string>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "uikit/image_view.h"
#include "uikit/label.h"
#include "utils/uikit/tab_bar_protocols.h"

namespace tz {

// A stock tab item: an icon above a title, an optional badge at the icon's
// top-right corner; drawn in `color`, at alpha 0.6 while not selected. A tap
// calls the tap handler.
class IconTabBarItemView : public TabBarItemViewable {
 public:
  static std::shared_ptr<IconTabBarItemView> make(std::optional<std::string> title,
                                                  std::optional<Image> icon,
                                                  std::shared_ptr<UIView> badgeView = nullptr);

  TabBarItemState state() const override { return state_; }
  void setState(TabBarItemState state) override;
  const TapHandler& tapHandler() const override { return tapHandler_; }
  void setTapHandler(TapHandler handler) override { tapHandler_ = std::move(handler); }

  const std::shared_ptr<UIView>& badgeView() const { return badgeView_; }
  // The former badge leaves only when it is still in this item.
  void setBadgeView(std::shared_ptr<UIView> badge);
  const Color& color() const { return color_; }
  void setColor(const Color& color);

  const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<UIImageView>& iconView() const { return iconView_; }
  std::optional<Image> icon() const { return iconView_->image(); }
  void setIcon(std::optional<Image> icon) { iconView_->setImage(std::move(icon)); }
  std::optional<std::string> title() const;
  void setTitle(std::optional<std::string> title);
  Font font() const { return titleLabel_->font(); }
  void setFont(const Font& font) { titleLabel_->setFont(font); }

  void handleTap();

 private:
  IconTabBarItemView();
  void buildLayout();
  void applyColors();
  void placeBadge();

  std::shared_ptr<UIView> badgeView_;
  Color color_ = Color::white();
  TabBarItemState state_ = TabBarItemState::normal;
  TapHandler tapHandler_;
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> iconView_;
  bool hasTitle_ = false;
};

}  // namespace tz
