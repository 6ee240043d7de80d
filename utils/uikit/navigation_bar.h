#pragma once

#include <memory>
#include <optional>

#include "graphics/color.h"
#include "graphics/geometry.h"
#include "uikit/view.h"
#include "uikit/visual_effect_view.h"
#include "utils/uikit/navigation_items.h"

namespace tz {

// A bar for screens that draw their own chrome: a colour or blur background,
// an optional title item in the middle and items at the left and right, a
// one-point separator along the bottom. The title stays centred while it
// fits and is pushed aside, then compressed, by the side items, which keep
// their full width. With passInsideTouches on, touches that miss the items
// pass through to the views behind.
class NavigationBar : public UIView {
 public:
  struct Background {
    enum class Kind { color, blur };
    Kind kind = Kind::color;
    Color color = Color::white();
    UIBlurEffect::Style blurStyle = UIBlurEffect::Style::regular;

    static Background ofColor(const Color& color) { return {Kind::color, color, {}}; }
    static Background ofBlur(UIBlurEffect::Style style) { return {Kind::blur, {}, style}; }
  };

  static std::shared_ptr<NavigationBar> make(const Rect& frame = Rect::zero());

  bool passInsideTouches = true;

  const Background& background() const { return background_; }
  void setBackground(const Background& background);

  // Replacing an item takes the former item's view out of the bar and lays
  // the items out again.
  const std::shared_ptr<NavigationItem>& titleItem() const { return titleItem_; }
  void setTitleItem(std::shared_ptr<NavigationItem> item);
  const std::shared_ptr<NavigationItem>& leftItem() const { return leftItem_; }
  void setLeftItem(std::shared_ptr<NavigationItem> item);
  const std::shared_ptr<NavigationItem>& rightItem() const { return rightItem_; }
  void setRightItem(std::shared_ptr<NavigationItem> item);

  EdgeInsets contentInsets() const { return contentInsets_; }
  void setContentInsets(const EdgeInsets& insets);
  double minimumItemSpacing() const { return minimumItemSpacing_; }
  void setMinimumItemSpacing(double spacing);

  const std::shared_ptr<UIView>& separator() const { return separator_; }
  const std::shared_ptr<UIVisualEffectView>& effectsView() const { return effectsView_; }
  std::optional<Color> separatorColor() const { return separator_->backgroundColor(); }
  void setSeparatorColor(std::optional<Color> color) {
    separator_->setBackgroundColor(std::move(color));
  }
  // The title item's own tint; writing it without a title item does nothing.
  std::optional<Color> titleTintColor() const;
  void setTitleTintColor(std::optional<Color> color);

  // Items without a tint of their own show the bar's tint colour.
  void applyTintColor();
  void applyBackground();
  void layoutItems();

  void tintColorDidChange() override;
  bool pointInside(const Point& point, const UIEvent* event = nullptr) override;

 private:
  explicit NavigationBar(const Rect& frame);
  void setUp();
  void replaceItem(std::shared_ptr<NavigationItem>& slot, std::shared_ptr<NavigationItem> item);

  Background background_;
  std::shared_ptr<NavigationItem> titleItem_;
  std::shared_ptr<NavigationItem> leftItem_;
  std::shared_ptr<NavigationItem> rightItem_;
  EdgeInsets contentInsets_{0, 20, 0, 20};
  double minimumItemSpacing_ = 10;
  std::shared_ptr<UIView> separator_;
  std::shared_ptr<UIVisualEffectView> effectsView_;
  bool setUpDone_ = false;
};

}  // namespace tz
