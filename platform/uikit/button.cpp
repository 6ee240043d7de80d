/*
 * Implements a button whose title, title color, image and background image are stored per control
 * state and resolved for the current state. Each setter stores or clears a value and calls
 * refresh, which creates the label and image view on first use and pushes the resolved values into
 * them. State changes take the same path and also request a redraw. Sizing and layout place the
 * image, then the title, in a row inside the content insets.
 */
#include "uikit/button.h"

#include <algorithm>

#include "graphics/canvas.h"

namespace tz {

UIButton::UIButton(UIButtonType type, const Rect& frame) : UIControl(frame), type_(type) {
  isAccessibilityElement = true;
}

// Resolution order: the exact state, then the single flags disabled, highlighted and selected that
// the state contains, in that order, then normal. For highlighted|selected with values only for
// selected and normal, the selected value wins.
template <typename T>
std::optional<T> UIButton::lookup(const std::map<UIControlState, T>& values, UIControlState state) {
  auto exact = values.find(state);
  if (exact != values.end()) return exact->second;
  // Disabled and highlighted win over selected; then the normal value.
  for (UIControlState part :
       {UIControlState::disabled(), UIControlState::highlighted(), UIControlState::selected()}) {
    if (!state.contains(part)) continue;
    auto it = values.find(part);
    if (it != values.end()) return it->second;
  }
  auto normal = values.find(UIControlState::normal());
  if (normal != values.end()) return normal->second;
  return std::nullopt;
}

// Creates the subviews lazily. The image view goes to index 0 so it sits behind the title label,
// and the label is hidden from accessibility so the button itself carries the label.
void UIButton::ensureSubviews() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(Font::systemFont(type_ == UIButtonType::system ? 17 : 18));
    titleLabel_->isAccessibilityElement = false;
    addSubview(titleLabel_);
  }
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    insertSubview(imageView_, 0);
  }
}

const std::shared_ptr<UILabel>& UIButton::titleLabel() {
  ensureSubviews();
  return titleLabel_;
}

const std::shared_ptr<UIImageView>& UIButton::imageView() {
  ensureSubviews();
  return imageView_;
}

// Passing nullopt removes the state's entry, so that state falls back through lookup again.
void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
  if (title) {
    titles_[state] = *title;
  } else {
    titles_.erase(state);
  }
  refresh();
}

std::optional<std::string> UIButton::title(UIControlState state) const {
  return lookup(titles_, state);
}

void UIButton::setTitleColor(std::optional<Color> color, UIControlState state) {
  if (color) {
    titleColors_[state] = *color;
  } else {
    titleColors_.erase(state);
  }
  refresh();
}

std::optional<Color> UIButton::titleColor(UIControlState state) const {
  return lookup(titleColors_, state);
}

void UIButton::setImage(std::optional<Image> image, UIControlState state) {
  if (image) {
    images_[state] = *image;
  } else {
    images_.erase(state);
  }
  refresh();
}

std::optional<Image> UIButton::image(UIControlState state) const { return lookup(images_, state); }

void UIButton::setBackgroundImage(std::optional<Image> image, UIControlState state) {
  if (image) {
    backgroundImages_[state] = *image;
  } else {
    backgroundImages_.erase(state);
  }
  refresh();
}

std::optional<Image> UIButton::backgroundImage(UIControlState state) const {
  return lookup(backgroundImages_, state);
}

Color UIButton::currentTitleColor() const {
  // An explicit color wins. Otherwise a system button uses its tint, or 0.6 white when disabled,
  // at 0.2 alpha while highlighted; other types use white.
  if (auto color = titleColor(state())) return *color;
  if (type_ == UIButtonType::system) {
    Color tint = isEnabled() ? tintColor() : Color::white(0.6);
    return isHighlighted() ? tint.withAlphaComponent(0.2) : tint;
  }
  return Color::white();
}

void UIButton::setContentEdgeInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void UIButton::refresh() {
  ensureSubviews();
  auto shownTitle = currentTitle();
  titleLabel_->setText(shownTitle.value_or(""));
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  // The accessibility label follows the shown title when there is one and is kept as it is
  // otherwise.
  if (accessibilityLabel.empty() || !shownTitle || accessibilityLabel != *shownTitle) {
    accessibilityLabel = shownTitle.value_or(accessibilityLabel);
  }
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

void UIButton::stateDidChange() {
  refresh();
  // Also redraws, because draw picks the background image for the current state.
  setNeedsDisplay();
}

void UIButton::draw(Canvas& canvas, const Rect& rect) {
  (void)rect;
  // The background image is stretched over presentationBounds; the dirty rect is ignored.
  if (auto background = backgroundImage(state())) {
    canvas.drawImage(*background, presentationBounds());
  }
}

void UIButton::tintColorDidChange() {
  // Only updates a label that already exists, so a tint change never creates subviews.
  if (titleLabel_) titleLabel_->setTextColor(currentTitleColor());
}

Size UIButton::contentSize() const {
  Size title = titleLabel_ && !titleLabel_->text().empty() ? titleLabel_->intrinsicContentSize()
                                                           : Size{0, 0};
  auto shownImage = currentImage();
  Size image = shownImage ? shownImage->size() : Size{0, 0};
  // Padding counts only when both the title and the image have width: a 60×20 title, a 24×24 image
  // and padding 8 give 92×24.
  double padding = title.width > 0 && image.width > 0 ? imageTitlePadding : 0;
  return {title.width + image.width + padding, std::max(title.height, image.height)};
}

Size UIButton::intrinsicContentSize() const {
  Size content = contentSize();
  Size size{content.width + contentInsets_.horizontal(),
            content.height + contentInsets_.vertical()};
  // A system button with no content still measures 30×34 plus insets.
  if (type_ == UIButtonType::system && content.width == 0 && content.height == 0) {
    size = {30 + contentInsets_.horizontal(), 34 + contentInsets_.vertical()};
  }
  return size;
}

Size UIButton::sizeThatFits(const Size&) const { return intrinsicContentSize(); }

void UIButton::layoutSubviews() {
  UIControl::layoutSubviews();
  ensureSubviews();
  Rect area = bounds().insetBy(contentInsets_);
  Size content = contentSize();
  Size title = titleLabel_->text().empty() ? Size{0, 0} : titleLabel_->intrinsicContentSize();
  auto shownImage = currentImage();
  Size image = shownImage ? shownImage->size() : Size{0, 0};
  double padding = title.width > 0 && image.width > 0 ? imageTitlePadding : 0;
  // Centered by default; leading and trailing are placed like left and right, and fill keeps the
  // centered position.
  double x = area.origin.x + (area.size.width - content.width) / 2;
  switch (contentHorizontalAlignment) {
    case UIControlContentHorizontalAlignment::left:
    case UIControlContentHorizontalAlignment::leading:
      x = area.origin.x;
      break;
    case UIControlContentHorizontalAlignment::right:
    case UIControlContentHorizontalAlignment::trailing:
      x = area.maxX() - content.width;
      break;
    case UIControlContentHorizontalAlignment::center:
    case UIControlContentHorizontalAlignment::fill:
      break;
  }
  double midY = area.origin.y + area.size.height / 2;
  imageView_->setFrame({x, midY - image.height / 2, image.width, image.height});
  // The title is narrowed to the space left after the image: in an 80-wide area with a 24-wide
  // image and padding 8, it gets at most 48.
  double titleWidth = std::min(title.width, std::max(0.0, area.size.width - image.width - padding));
  titleLabel_->setFrame(
      {x + image.width + padding, midY - title.height / 2, titleWidth, title.height});
}

}  // namespace tz
