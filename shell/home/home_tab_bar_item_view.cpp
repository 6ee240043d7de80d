/*
 * Builds the home tab bar's items. Factories render the icons, then make() constructs each item
 * and wires it in build(). The item keeps two pre-rendered icons and restyles from its state,
 * swapping icon, colours and font weight and showing the glow only when selected. Two recognizers
 * run side by side: a zero-delay long press animates the icon and plays a haptic, and a tap
 * forwards to the tap handler. The bar that owns the item sets the state and the handler.
 */
#include "shell/home/home_tab_bar_item_view.h"

#include <algorithm>

#include "app/haptics/haptics.h"
#include "app/images/layer_scale.h"
#include "app/resources/asset_symbols.h"
#include "app/resources/generated_strings.h"
#include "app/resources/icon_rendering.h"
#include "app/resources/image_assets.h"
#include "app/resources/resource_failure.h"
#include "app/resources/symbol_weight.h"
#include "uikit/layout_constraint.h"
#include "uikit/screen.h"
#include "uikit/stack_view.h"

namespace tz {

namespace {

// The icon shrinks to 92.5% while pressed and returns to full size, each over 0.15 s.
constexpr double kPressedScale = 0.925;
constexpr double kPressDuration = 0.15;
constexpr double kGlowAlpha = 0.5;
// The glow's top sits this far above the safe area's vertical centre.
constexpr double kGlowTopAboveCentre = 40;
constexpr double kTitleSize = 10;

// A symbol of the app's set drawn as a template `pointSize` points high (its
// width follows its proportions) at `weight`; nothing when the set has no such
// symbol.
std::optional<Image> symbol(std::string_view name, double pointSize, FontWeight weight) {
  const auto icon = symbolImage(name);
  // A missing symbol, or one with zero or negative height, yields no icon; this also avoids
  // dividing by zero below.
  if (!icon || icon->size.height <= 0) return std::nullopt;
  // The width keeps the symbol's proportions. Example: a 24 × 20 symbol at 20 points gives 24 ×
  // 20, and at 19 points gives 22.8 × 19.
  const double width = icon->size.width * pointSize / icon->size.height;
  return renderIcon(symbolAtWeight(*icon, weight), Size{width, pointSize}, UIScreen::main().scale(),
                    IconPalette(Color::black()));
}

// The normal icon at medium weight, the selected one at semibold.
std::shared_ptr<HomeTabBarItemView> makeItem(std::string_view normal, std::string_view selected,
                                             double pointSize, std::string title) {
  // The scan item passes the same name twice, so only the weight separates its states.
  return HomeTabBarItemView::make(symbol(normal, pointSize, FontWeight::medium),
                                  symbol(selected, pointSize, FontWeight::semibold),
                                  std::move(title));
}

Image glowImage() {
  const VectorIcon glow = AssetSymbols::tabBarBlueCircleBlur().image();
  // Rendered at the screen's scale.
  return renderIcon(glow, UIScreen::main().scale(), IconPalette(Color::black()));
}

}  // namespace

HomeTabBarItemView::HomeTabBarItemView(std::optional<Image> normalIcon,
                                       std::optional<Image> selectedIcon, std::string title)
    : TabBarItemViewable(Rect::zero()),
      iconView_(std::make_shared<UIImageView>()),
      titleLabel_(std::make_shared<UILabel>()),
      normalIcon_(std::move(normalIcon)),
      selectedIcon_(std::move(selectedIcon)),
      title_(std::move(title)),
      gradientView_(std::make_shared<UIImageView>(glowImage())) {}

std::shared_ptr<HomeTabBarItemView> HomeTabBarItemView::make(std::optional<Image> normalIcon,
                                                             std::optional<Image> selectedIcon,
                                                             std::string title) {
  // The constructor is private, so make_shared can't call it. build() runs only after the
  // shared_ptr exists, because it takes a weak reference through sharedView().
  std::shared_ptr<HomeTabBarItemView> item(
      new HomeTabBarItemView(std::move(normalIcon), std::move(selectedIcon), std::move(title)));
  item->build();
  return item;
}

std::shared_ptr<HomeTabBarItemView> HomeTabBarItemView::chatItem() {
  return makeItem("ellipsis.message", "ellipsis.message.fill", 20, "Chat");
}

std::shared_ptr<HomeTabBarItemView> HomeTabBarItemView::scanItem() {
  return makeItem("viewfinder", "viewfinder", 20, "Scan");
}

std::shared_ptr<HomeTabBarItemView> HomeTabBarItemView::settingsItem() {
  return makeItem("gearshape", "gearshape.fill", 19, GeneratedStrings::General::settings());
}

void HomeTabBarItemView::build() {
  isAccessibilityElement = true;
  accessibilityLabel = title_;
  // Example: the chat item gets the id "tab-Chat". The settings id uses the localized title.
  accessibilityIdentifier = "tab-" + title_;

  auto& glow = *gradientView_;
  glow.contentMode = UIViewContentMode::center;
  glow.setAlpha(kGlowAlpha);
  glow.setUserInteractionEnabled(false);
  addSubview(gradientView_);
  glow.setTranslatesAutoresizingMaskIntoConstraints(false);
  // A glow with no image is constrained to 0 × 0.
  const Size glowSize = glow.image() ? glow.image()->size() : Size{0, 0};
  auto guide = safeAreaLayoutGuide();
  // The glow is centred horizontally and hangs from just above the middle.
  NSLayoutConstraint::activate({
      glow.widthAnchor().constraintEqualToConstant(glowSize.width),
      glow.heightAnchor().constraintEqualToConstant(glowSize.height),
      glow.centerXAnchor().constraintEqualTo(centerXAnchor()),
      glow.topAnchor().constraintEqualTo(guide->centerYAnchor(), -kGlowTopAboveCentre),
  });

  titleLabel_->setText(title_);
  titleLabel_->textAlignment = TextAlignment::center;
  titleLabel_->adjustsFontSizeToFitWidth = true;
  iconView_->contentMode = UIViewContentMode::scaleAspectFit;
  iconView_->rendersAsTemplate = true;

  auto column =
      std::make_shared<UIStackView>(std::vector<std::shared_ptr<UIView>>{iconView_, titleLabel_});
  column->setAxis(UILayoutConstraintAxis::vertical);
  column->setAlignment(UIStackView::Alignment::center);
  column->setSpacing(4);
  // With interaction off, the column doesn't take touches meant for the item's recognizers.
  column->setUserInteractionEnabled(false);
  addSubview(column);
  column->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The column stays centred and no wider than the item. A long title then shrinks its font
  // instead of overflowing.
  NSLayoutConstraint::activate({
      column->centerXAnchor().constraintEqualTo(centerXAnchor()),
      column->centerYAnchor().constraintEqualTo(centerYAnchor()),
      column->widthAnchor().constraintLessThanOrEqualTo(widthAnchor()),
  });

  // The recognizers hold the item weakly, so they don't keep it alive.
  std::weak_ptr<HomeTabBarItemView> weak =
      std::static_pointer_cast<HomeTabBarItemView>(sharedView());
  auto tap = std::make_shared<UITapGestureRecognizer>([weak](UIGestureRecognizer&) {
    if (auto item = weak.lock()) item->onTap();
  });
  auto press = std::make_shared<UILongPressGestureRecognizer>([weak](UIGestureRecognizer& r) {
    if (auto item = weak.lock()) item->onLongPress(r.state());
  });
  // A zero duration makes the press begin at touch-down. Not cancelling touches, together with
  // simultaneous recognition, still lets the tap fire on release.
  press->minimumPressDuration = 0;
  press->cancelsTouchesInView = false;
  tap->delegate = weak;
  press->delegate = weak;
  addGestureRecognizer(tap);
  addGestureRecognizer(press);

  // Styles the item once, so appearanceUpdates() is 1 right after make().
  updateAppearance();
}

void HomeTabBarItemView::setState(TabBarItemState state) {
  // A repeated state returns early and doesn't count as an appearance update.
  if (state == state_) return;
  state_ = state;
  updateAppearance();
}

void HomeTabBarItemView::updateAppearance() {
  ++appearanceUpdates_;
  const bool selected = state_ == TabBarItemState::selected;
  // The glow shows only behind the selected item.
  gradientView_->setHidden(!selected);
  // With no rendered icon for the state, the image view is given no image.
  iconView_->setImage(selected ? selectedIcon_ : normalIcon_);
  const Color color = selected ? AssetSymbols::accentBlue().color()
                               : AssetSymbols::foregroundSecondaryMeadow().color();
  iconView_->setTintColor(color);
  titleLabel_->setTextColor(color);
  titleLabel_->setFont(
      Font::systemFont(kTitleSize, selected ? FontWeight::semibold : FontWeight::medium));
}

void HomeTabBarItemView::onTap() {
  // With no handler set, a tap does nothing.
  if (tapHandler_) tapHandler_(*this);
}

void HomeTabBarItemView::onLongPress(UIGestureRecognizerState state) {
  switch (state) {
    case UIGestureRecognizerState::began:
      // The shrink and haptic happen once, at touch-down.
      animateScale(iconView_->layer(), kPressedScale, kPressDuration);
      if (auto haptics = appHaptics()) haptics->play(HapticEvent::selection());
      break;
    case UIGestureRecognizerState::ended:
    // Any way the press ends, the icon returns to full size.
    case UIGestureRecognizerState::cancelled:
    case UIGestureRecognizerState::failed:
      animateScale(iconView_->layer(), 1, kPressDuration);
      break;
    default:
      break;
  }
}

}  // namespace tz
