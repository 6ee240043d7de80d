/*
 * Lays out a custom navigation bar that shows a colour or blur background, a one-point bottom
 * separator, and up to three items (title, left, right) placed with Auto Layout. make builds the
 * bar and then runs setUp once, which adds the effect view and separator and makes the first
 * layout and background pass. Each item setter, inset change or spacing change swaps the stored
 * value and calls layoutItems again, which re-adds the item views, constrains them and pushes the
 * bar's tint to items that have no tint of their own.
 */
#include "utils/uikit/navigation_bar.h"

#include "utils/uikit/auto_layout.h"

namespace tz {

NavigationBar::NavigationBar(const Rect& frame)
    : UIView(frame),
      separator_(std::make_shared<UIView>()),
      effectsView_(std::make_shared<UIVisualEffectView>()) {}

// The constructor is private, so make is the only way to build a bar, and setUp runs only after
// the shared_ptr owns it, because setUp hands the bar's own shared pointer to addPinned.
std::shared_ptr<NavigationBar> NavigationBar::make(const Rect& frame) {
  std::shared_ptr<NavigationBar> bar(new NavigationBar(frame));
  bar->setUp();
  return bar;
}

void NavigationBar::setUp() {
  // Set first so tintColorDidChange, which ignores tint changes before setup, reaches the items
  // from the next line onward.
  setUpDone_ = true;
  setTintColor(Color::black());
  applyTintColor();
  auto self = sharedView();
  addPinned(effectsView_, self);
  separator_->removeFromSuperview();
  // Added after the effect view, so the separator sits above the blur.
  addSubview(separator_);
  separator_->setTranslatesAutoresizingMaskIntoConstraints(false);
  NSLayoutConstraint::activate({
      separator_->leftAnchor().constraintEqualTo(leftAnchor()),
      separator_->bottomAnchor().constraintEqualTo(bottomAnchor()),
      separator_->rightAnchor().constraintEqualTo(rightAnchor()),
      separator_->heightAnchor().constraintEqualToConstant(1),
  });
  layoutItems();
  applyBackground();
}

void NavigationBar::setBackground(const Background& background) {
  background_ = background;
  applyBackground();
}

void NavigationBar::applyBackground() {
  // A blur needs a clear background colour to show through; the colour kind removes any effect.
  if (background_.kind == Background::Kind::blur) {
    effectsView_->setEffect(UIBlurEffect{background_.blurStyle});
    setBackgroundColor(Color::clear());
  } else {
    effectsView_->setEffect(std::nullopt);
    setBackgroundColor(background_.color);
  }
}

void NavigationBar::replaceItem(std::shared_ptr<NavigationItem>& slot,
                                std::shared_ptr<NavigationItem> item) {
  // Only the old view leaves the bar; the new one is added by layoutItems through place.
  if (slot) slot->view()->removeFromSuperview();
  slot = std::move(item);
  layoutItems();
}

void NavigationBar::setTitleItem(std::shared_ptr<NavigationItem> item) {
  replaceItem(titleItem_, std::move(item));
}

void NavigationBar::setLeftItem(std::shared_ptr<NavigationItem> item) {
  replaceItem(leftItem_, std::move(item));
}

void NavigationBar::setRightItem(std::shared_ptr<NavigationItem> item) {
  replaceItem(rightItem_, std::move(item));
}

void NavigationBar::setContentInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  layoutItems();
}

void NavigationBar::setMinimumItemSpacing(double spacing) {
  minimumItemSpacing_ = spacing;
  layoutItems();
}

std::optional<Color> NavigationBar::titleTintColor() const {
  return titleItem_ ? titleItem_->tintColor() : std::nullopt;
}

void NavigationBar::setTitleTintColor(std::optional<Color> color) {
  if (!titleItem_) return;
  titleItem_->setTintColor(std::move(color));
  // Puts the same item back in its slot so its view is laid out again; since the item now has its
  // own tint, applyTintColor leaves it alone.
  setTitleItem(titleItem_);
}

void NavigationBar::layoutItems() {
  const double top = contentInsets_.top;
  const double left = contentInsets_.left;
  const double bottom = contentInsets_.bottom;
  const double right = contentInsets_.right;
  const double spacing = minimumItemSpacing_;

  // Each view is added to the bar before any constraint ties it to the bar's anchors.
  auto place = [&](const std::shared_ptr<NavigationItem>& item) -> std::shared_ptr<UIView> {
    if (!item) return nullptr;
    auto view = item->view();
    view->removeFromSuperview();
    addSubview(view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
  };
  // Height is capped at the bar's height less the top and bottom insets, and the centre sits
  // halfway between them. Example: top 20, bottom 0 gives height at most H − 20 and a centre 10
  // points below the bar's middle, which is the middle of the band from 20 to H.
  auto common = [&](UIView& view, Constraints& constraints) {
    constraints.push_back(
        view.heightAnchor().constraintLessThanOrEqualTo(heightAnchor(), 1, -(top + bottom)));
    constraints.push_back(
        view.centerYAnchor().constraintEqualTo(centerYAnchor(), (top - bottom) / 2));
  };
  auto title = place(titleItem_);
  auto leftView = place(leftItem_);
  auto rightView = place(rightItem_);

  if (title) {
    Constraints constraints;
    common(*title, constraints);
    // Low compression resistance and a low-priority centring constraint let the side items first
    // push the title off centre and then squeeze it, while it still stays inside the left and
    // right insets.
    title->setContentCompressionResistancePriority(UILayoutPriorityDefaultLow,
                                                   UILayoutConstraintAxis::horizontal);
    auto centre = title->centerXAnchor().constraintEqualTo(centerXAnchor());
    centre->setPriority(UILayoutPriorityDefaultLow);
    constraints.push_back(centre);
    constraints.push_back(title->leftAnchor().constraintGreaterThanOrEqualTo(leftAnchor(), left));
    constraints.push_back(title->rightAnchor().constraintLessThanOrEqualTo(rightAnchor(), -right));
    NSLayoutConstraint::activate(constraints);
  }
  if (leftView) {
    Constraints constraints;
    common(*leftView, constraints);
    // Required resistance keeps the side item at full width. Its right edge stays at least
    // `spacing` before the title, or before the bar's right edge when there is no title.
    leftView->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                      UILayoutConstraintAxis::horizontal);
    constraints.push_back(leftView->leftAnchor().constraintEqualTo(leftAnchor(), left));
    constraints.push_back(leftView->rightAnchor().constraintLessThanOrEqualTo(
        title ? title->leftAnchor() : rightAnchor(), -spacing));
    NSLayoutConstraint::activate(constraints);
  }
  if (rightView) {
    Constraints constraints;
    common(*rightView, constraints);
    rightView->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                       UILayoutConstraintAxis::horizontal);
    constraints.push_back(rightView->rightAnchor().constraintEqualTo(rightAnchor(), -right));
    // Mirrors the left item: at least `spacing` after the title's right edge, or after the bar's
    // left edge.
    constraints.push_back(rightView->leftAnchor().constraintGreaterThanOrEqualTo(
        title ? title->rightAnchor() : leftAnchor(), spacing));
    NSLayoutConstraint::activate(constraints);
  }
  for (const auto& view : {title, leftView, rightView}) {
    if (view) view->layoutIfNeeded();
  }
  applyTintColor();
}

void NavigationBar::applyTintColor() {
  Color tint = tintColor();
  for (const auto& item : {leftItem_, rightItem_, titleItem_}) {
    // An item that has its own tint is skipped, so the bar's tint never overwrites it.
    if (item && !item->tintColor()) item->applyTintColor(tint);
  }
}

void NavigationBar::tintColorDidChange() {
  UIView::tintColorDidChange();
  if (setUpDone_) applyTintColor();
}

bool NavigationBar::pointInside(const Point& point, const UIEvent* event) {
  if (!bounds().contains(point)) return false;
  // With passInsideTouches off, every point inside the bounds is taken; with it on, only points
  // inside one of the item views, converted into that view's own coordinates, are taken.
  if (!passInsideTouches) return true;
  for (const auto& item : {titleItem_, leftItem_, rightItem_}) {
    if (!item) continue;
    auto view = item->view();
    if (view->pointInside(view->convertPointFrom(point, this), event)) return true;
  }
  return false;
}

}  // namespace tz
