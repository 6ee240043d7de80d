/*
 * Declares UIButton, a UIControl whose title, title color, image and background image are set per
 * control state and read back through a fallback lookup; the current accessors resolve them for
 * state().
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "graphics/image.h"
#include "uikit/control.h"
#include "uikit/image_view.h"
#include "uikit/label.h"

namespace tz {

enum class UIButtonType { custom, system, close };

// A control with a title and an image per state; a state without its own
// value uses the normal state's. The image sits left of the title, the pair
// placed within the content insets by contentHorizontalAlignment.
class UIButton : public UIControl {
 public:
  // Defaults to a system button with a zero frame.
  explicit UIButton(UIButtonType type = UIButtonType::system, const Rect& frame = Rect::zero());

  UIButtonType buttonType() const { return type_; }

  // Each setter takes nullopt to clear the value for that state.
  void setTitle(std::optional<std::string> title, UIControlState state);
  std::optional<std::string> title(UIControlState state) const;
  void setTitleColor(std::optional<Color> color, UIControlState state);
  std::optional<Color> titleColor(UIControlState state) const;
  void setImage(std::optional<Image> image, UIControlState state);
  std::optional<Image> image(UIControlState state) const;
  void setBackgroundImage(std::optional<Image> image, UIControlState state);
  std::optional<Image> backgroundImage(UIControlState state) const;

  std::optional<std::string> currentTitle() const { return title(state()); }
  Color currentTitleColor() const;
  std::optional<Image> currentImage() const { return image(state()); }

  // Both accessors create the label and image view on their first call, which is why they are not
  // const.
  const std::shared_ptr<UILabel>& titleLabel();
  const std::shared_ptr<UIImageView>& imageView();

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(const EdgeInsets& insets);
  // Space between image and title.
  double imageTitlePadding = 0;

  Size intrinsicContentSize() const override;
  Size sizeThatFits(const Size& size) const override;
  void layoutSubviews() override;
  void draw(Canvas& canvas, const Rect& rect) override;
  void tintColorDidChange() override;

 protected:
  // Refreshes the shown title, color and image and schedules a redraw.
  void stateDidChange() override;

 private:
  template <typename T>
  static std::optional<T> lookup(const std::map<UIControlState, T>& values, UIControlState state);
  void ensureSubviews();
  void refresh();
  Size contentSize() const;

  UIButtonType type_;
  // Keyed by the exact state a value was set for; lookup supplies the fallbacks.
  std::map<UIControlState, std::string> titles_;
  std::map<UIControlState, Color> titleColors_;
  std::map<UIControlState, Image> images_;
  std::map<UIControlState, Image> backgroundImages_;
  // Null until ensureSubviews runs.
  std::shared_ptr<UILabel> titleLabel_;
  std::shared_ptr<UIImageView> imageView_;
  // Applied around the image and title in both sizing and layout.
  EdgeInsets contentInsets_;
};

}  // namespace tz
