#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "uikit/label.h"
#include "utils/uikit/extended_button.h"

namespace tz {

enum class NavigationItemState { enabled, disabled };

// An item of the navigation bar. An item without its own tint colour shows
// the bar's.
class NavigationItem {
 public:
  virtual ~NavigationItem() = default;
  virtual std::shared_ptr<UIView> view() const = 0;
  virtual std::optional<Color> tintColor() const = 0;
  virtual void setTintColor(std::optional<Color> color) = 0;
  virtual NavigationItemState state() const = 0;
  virtual void setState(NavigationItemState state) = 0;
  // Shows the tint on the item's view.
  virtual void applyTintColor(std::optional<Color> color) = 0;
};

// The grey of disabled items.
Color navigationDisabledColor();

// A button item. Without a target it takes no touches.
class NavigationBarButtonItem : public NavigationItem {
 public:
  NavigationBarButtonItem(UIButtonType type, std::optional<Image> image,
                          std::optional<Image> highlightedImage, std::optional<std::string> title,
                          const Font& font, const void* target = nullptr,
                          UIControl::Action action = {});

  const std::shared_ptr<ExtendedButton>& button() const { return button_; }
  std::shared_ptr<UIView> view() const override { return button_; }
  std::optional<Color> tintColor() const override { return tintColor_; }
  void setTintColor(std::optional<Color> color) override;
  // Disabled exactly when the button is not enabled.
  NavigationItemState state() const override;
  void setState(NavigationItemState state) override;
  // The button's tint and its title colour for the normal state.
  void applyTintColor(std::optional<Color> color) override;

  Font font() const { return button_->titleLabel()->font(); }
  void setFont(const Font& font) { button_->titleLabel()->setFont(font); }
  std::optional<std::string> title() const { return button_->title(UIControlState::normal()); }
  void setTitle(std::optional<std::string> title);
  std::optional<Image> image() const { return button_->image(UIControlState::normal()); }
  void setImage(std::optional<Image> image);
  std::optional<Image> highlightedImage() const {
    return button_->image(UIControlState::highlighted());
  }
  void setHighlightedImage(std::optional<Image> image);

  // Adds the pair and lets the button take touches.
  void addTarget(const void* target, UIControl::Action action, UIControlEvents events);
  // Removes the pair; the button takes touches only while it still has a target.
  void removeTarget(const void* target, UIControlEvents events);

 private:
  void setUp();
  std::shared_ptr<ExtendedButton> button_;
  std::optional<Color> tintColor_;
};

// A label item; disabled it shows `disabledColor`.
class NavigationBarLabelItem : public NavigationItem {
 public:
  // Takes the label; its text colour becomes the item's tint.
  explicit NavigationBarLabelItem(std::shared_ptr<UILabel> label);
  // A one-line label truncated at the tail, centred on its baseline, shrinking to fit.
  NavigationBarLabelItem(std::optional<std::string> text, const Color& color, const Font& font);

  const std::shared_ptr<UILabel>& label() const { return label_; }
  std::shared_ptr<UIView> view() const override { return label_; }
  std::optional<Color> tintColor() const override { return tintColor_; }
  void setTintColor(std::optional<Color> color) override;
  const Color& disabledColor() const { return disabledColor_; }
  void setDisabledColor(const Color& color);
  NavigationItemState state() const override { return state_; }
  void setState(NavigationItemState state) override;
  // Enabled: the label's text colour; disabled: nothing changes.
  void applyTintColor(std::optional<Color> color) override;

 private:
  std::optional<Color> tintColor_;
  Color disabledColor_ = navigationDisabledColor();
  NavigationItemState state_ = NavigationItemState::enabled;
  std::shared_ptr<UILabel> label_;
};

// Any view as an item; the state handler hears every state change.
class NavigationBarViewItem : public NavigationItem {
 public:
  using StateHandler = std::function<void(NavigationBarViewItem&, NavigationItemState)>;
  explicit NavigationBarViewItem(std::shared_ptr<UIView> view, StateHandler stateHandler = {});

  std::shared_ptr<UIView> view() const override { return view_; }
  std::optional<Color> tintColor() const override { return tintColor_; }
  void setTintColor(std::optional<Color> color) override;
  NavigationItemState state() const override { return state_; }
  void setState(NavigationItemState state) override;
  // The view's tint colour.
  void applyTintColor(std::optional<Color> color) override;
  StateHandler stateHandler;

 private:
  NavigationItemState state_ = NavigationItemState::enabled;
  std::optional<Color> tintColor_;
  std::shared_ptr<UIView> view_;
};

}  // namespace tz
