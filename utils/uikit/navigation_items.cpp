/*
 * Holds the three kinds of navigation-bar item: a button, a label and any view. Each item stores
 * its own optional tint colour. setTintColor records that tint and shows it, and applyTintColor
 * only shows a colour, so the bar can push its tint into an item without it becoming the item's
 * own. State is kept on the button itself, and in a field for the label and view items.
 */
#include "utils/uikit/navigation_items.h"

namespace tz {

// White at one-third brightness.
Color navigationDisabledColor() { return Color::white(1.0 / 3.0); }

// Button item.

NavigationBarButtonItem::NavigationBarButtonItem(UIButtonType type, std::optional<Image> image,
                                                 std::optional<Image> highlightedImage,
                                                 std::optional<std::string> title, const Font& font,
                                                 const void* target, UIControl::Action action)
    : button_(std::make_shared<ExtendedButton>(type)) {
  // Title, images and font are set before setUp, so sizeToFit measures the final content.
  button_->setTitle(std::move(title), UIControlState::normal());
  button_->setImage(std::move(image), UIControlState::normal());
  button_->setImage(std::move(highlightedImage), UIControlState::highlighted());
  button_->titleLabel()->setFont(font);
  setUp();
  // A target with an empty action is not added, so the button keeps taking no touches.
  if (target != nullptr && action) {
    addTarget(target, std::move(action), UIControlEvents::touchUpInside());
  }
}

void NavigationBarButtonItem::setUp() {
  button_->tapAreaInsets = EdgeInsets::all(-20);
  button_->sizeToFit();
  button_->setTitleColor(navigationDisabledColor(), UIControlState::disabled());
  // Turned on again only by addTarget.
  button_->setUserInteractionEnabled(false);
}

void NavigationBarButtonItem::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  // Passing nullopt clears the item's own tint, and the bar's tint will then fill in on its next
  // applyTintColor.
  applyTintColor(std::move(color));
}

NavigationItemState NavigationBarButtonItem::state() const {
  return button_->isEnabled() ? NavigationItemState::enabled : NavigationItemState::disabled;
}

void NavigationBarButtonItem::setState(NavigationItemState state) {
  button_->setEnabled(state == NavigationItemState::enabled);
}

void NavigationBarButtonItem::applyTintColor(std::optional<Color> color) {
  button_->setTintColor(color);
  button_->setTitleColor(std::move(color), UIControlState::normal());
}

void NavigationBarButtonItem::setTitle(std::optional<std::string> title) {
  button_->setTitle(std::move(title), UIControlState::normal());
}

void NavigationBarButtonItem::setImage(std::optional<Image> image) {
  button_->setImage(std::move(image), UIControlState::normal());
}

void NavigationBarButtonItem::setHighlightedImage(std::optional<Image> image) {
  button_->setImage(std::move(image), UIControlState::highlighted());
}

void NavigationBarButtonItem::addTarget(const void* target, UIControl::Action action,
                                        UIControlEvents events) {
  button_->addTarget(target, std::move(action), events);
  button_->setUserInteractionEnabled(true);
}

void NavigationBarButtonItem::removeTarget(const void* target, UIControlEvents events) {
  button_->removeTarget(target, events);
  // Touches stay on while at least one target is left.
  button_->setUserInteractionEnabled(button_->targetCount() > 0);
}

// Label item.

NavigationBarLabelItem::NavigationBarLabelItem(std::shared_ptr<UILabel> label)
    : tintColor_(label->textColor()), label_(std::move(label)) {}

NavigationBarLabelItem::NavigationBarLabelItem(std::optional<std::string> text, const Color& color,
                                               const Font& font)
    : tintColor_(color), label_(std::make_shared<UILabel>()) {
  // A missing text shows as an empty label.
  label_->setText(text.value_or(""));
  label_->setFont(font);
  label_->setTextColor(color);
  label_->lineBreakMode = NSLineBreakMode::byTruncatingTail;
  label_->baselineAdjustment = UIBaselineAdjustment::alignCenters;
  label_->adjustsFontSizeToFitWidth = true;
}

void NavigationBarLabelItem::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  applyTintColor(std::move(color));
}

void NavigationBarLabelItem::setDisabledColor(const Color& color) {
  disabledColor_ = color;
  // When the item is enabled, only the stored colour changes; setState shows it later.
  if (state_ == NavigationItemState::disabled) label_->setTextColor(disabledColor_);
}

void NavigationBarLabelItem::setState(NavigationItemState state) {
  state_ = state;
  if (state_ == NavigationItemState::disabled) {
    label_->setTextColor(disabledColor_);
  } else {
    // Without a tint the label falls back to the default text colour.
    label_->setTextColor(tintColor_.value_or(labelColor()));
  }
}

void NavigationBarLabelItem::applyTintColor(std::optional<Color> color) {
  // A tint arriving while the item is disabled is dropped and not stored, and a null colour leaves
  // the text colour as it is.
  if (state_ != NavigationItemState::enabled || !color) return;
  label_->setTextColor(*color);
}

// View item.

NavigationBarViewItem::NavigationBarViewItem(std::shared_ptr<UIView> view,
                                             StateHandler stateHandler)
    : stateHandler(std::move(stateHandler)), view_(std::move(view)) {}

void NavigationBarViewItem::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  applyTintColor(std::move(color));
}

void NavigationBarViewItem::setState(NavigationItemState state) {
  state_ = state;
  // The handler is copied before the call, so it can replace stateHandler while it runs.
  if (auto handler = stateHandler) handler(*this, state);
}

void NavigationBarViewItem::applyTintColor(std::optional<Color> color) {
  view_->setTintColor(std::move(color));
}

}  // namespace tz
