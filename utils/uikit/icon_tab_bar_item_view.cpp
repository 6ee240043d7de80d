/*
 * Builds and maintains a tab item made of an icon above a title label with an optional badge. make
 * creates the item, then adds subviews, constraints and the tap recognizer, applies the colours
 * and places the badge; later state or colour changes go through applyColors, and taps reach the
 * stored tap handler through handleTap.
 */
#include "utils/uikit/icon_tab_bar_item_view.h"

#include "uikit/gesture_recognizer.h"

namespace tz {

IconTabBarItemView::IconTabBarItemView()
    : TabBarItemViewable(Rect::zero()),
      titleLabel_(std::make_shared<UILabel>()),
      iconView_(std::make_shared<UIImageView>()) {}

std::shared_ptr<IconTabBarItemView> IconTabBarItemView::make(std::optional<std::string> title,
                                                             std::optional<Image> icon,
                                                             std::shared_ptr<UIView> badgeView) {
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<IconTabBarItemView> item(new IconTabBarItemView());
  item->badgeView_ = std::move(badgeView);
  item->iconView_->setImage(std::move(icon));
  item->setTitle(std::move(title));
  item->isAccessibilityElement = true;
  // buildLayout needs the item already owned by a shared_ptr for sharedView, and placeBadge runs
  // after it so the icon the badge anchors to is already a subview.
  item->buildLayout();
  item->applyColors();
  item->placeBadge();
  return item;
}

void IconTabBarItemView::buildLayout() {
  addSubview(iconView_);
  addSubview(titleLabel_);

  auto& label = *titleLabel_;
  label.adjustsFontSizeToFitWidth = true;
  label.textAlignment = TextAlignment::center;
  // Required vertical hugging and compression resistance keep the label at its text height,
  // leaving the rest of the height to the icon.
  label.setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::vertical);
  label.setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                UILayoutConstraintAxis::vertical);
  label.setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      label.leftAnchor().constraintEqualTo(leftAnchor()),
      label.bottomAnchor().constraintEqualTo(bottomAnchor()),
      label.rightAnchor().constraintEqualTo(rightAnchor()),
  });

  auto& icon = *iconView_;
  icon.contentMode = UIViewContentMode::center;
  icon.setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      icon.topAnchor().constraintEqualTo(topAnchor()),
      icon.centerXAnchor().constraintEqualTo(centerXAnchor()),
      icon.widthAnchor().constraintLessThanOrEqualTo(widthAnchor()),
      icon.bottomAnchor().constraintEqualTo(label.topAnchor(), -4),
  });

  // A weak capture: the view owns the recognizer and its closure, so a strong one would keep the
  // item alive for good.
  std::weak_ptr<IconTabBarItemView> weak =
      std::static_pointer_cast<IconTabBarItemView>(sharedView());
  addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer&) {
    if (auto item = weak.lock()) item->handleTap();
  }));
}

void IconTabBarItemView::setState(TabBarItemState state) {
  state_ = state;
  applyColors();
}

void IconTabBarItemView::setColor(const Color& color) {
  color_ = color;
  applyColors();
}

void IconTabBarItemView::applyColors() {
  // Any state other than normal shows the full colour.
  Color shown = state_ == TabBarItemState::normal ? color_.withAlphaComponent(0.6) : color_;
  iconView_->setTintColor(shown);
  titleLabel_->setTextColor(shown);
}

void IconTabBarItemView::setBadgeView(std::shared_ptr<UIView> badge) {
  // A badge already moved into another view is left where it is.
  if (badgeView_ && badgeView_->superview().get() == this) badgeView_->removeFromSuperview();
  badgeView_ = std::move(badge);
  placeBadge();
}

void IconTabBarItemView::placeBadge() {
  if (!badgeView_) return;
  addSubview(badgeView_);
  badgeView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      badgeView_->centerYAnchor().constraintEqualTo(iconView_->topAnchor(), 2.5),
      badgeView_->centerXAnchor().constraintEqualTo(iconView_->rightAnchor()),
  });
}

std::optional<std::string> IconTabBarItemView::title() const {
  if (!hasTitle_) return std::nullopt;
  return titleLabel_->text();
}

void IconTabBarItemView::setTitle(std::optional<std::string> title) {
  hasTitle_ = title.has_value();
  // hasTitle_ tells no title from an empty one, since the label holds "" for both.
  titleLabel_->setText(title.value_or(""));
}

void IconTabBarItemView::handleTap() {
  // Holds the item and a copy of the handler, so the handler may drop the item or replace
  // tapHandler_ while it runs.
  auto keep = sharedView();
  if (auto handler = tapHandler_) handler(*this);
}

}  // namespace tz
