/*
 * Builds the view trees for alerts and action sheets from a title, a message, a list of actions
 * and a factory that turns each action into a button. makeAlertPanel puts everything in one
 * rounded panel: a scrollable AlertHeaderView, then buttons parted by hairlines, either two in one
 * row or all in a column with cancel actions last. makeActionSheetColumn puts a header and the
 * other actions in one rounded group and gives the cancel action a panel of its own below it. Both
 * builders share the helpers for panels, columns, hairlines and fixed-height buttons.
 */
#include "uikit/detail/alert_views.h"

#include <algorithm>

#include "uikit/detail/alert_header_view.h"
#include "uikit/label.h"
#include "uikit/layout_constraint.h"
#include "uikit/stack_view.h"
#include "uikit/system_colors.h"

namespace tz::detail {
namespace {

using namespace alert_look;

Color sheetHeaderColor() { return Color(0.55, 0.55, 0.58); }
Color groupColor() { return Color::dynamic(Color::white(0.17), Color::white(0.95)); }
Color cancelPanelColor() { return Color::dynamic(Color::white(0.2), Color::white()); }

// Clipping to bounds makes the children, backgrounds included, follow the rounded corners.
std::shared_ptr<UIView> panel(const Color& background) {
  auto view = std::make_shared<UIView>();
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  view->setBackgroundColor(background);
  view->layer().cornerRadius = kCornerRadius;
  view->setClipsToBounds(true);
  return view;
}

// Ties all four edges of the child to the parent, so the two always share one frame.
void pin(const std::shared_ptr<UIView>& child, const std::shared_ptr<UIView>& parent) {
  child->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent->addSubview(child);
  NSLayoutConstraint::activate({
      child->topAnchor().constraintEqualTo(parent->topAnchor()),
      child->bottomAnchor().constraintEqualTo(parent->bottomAnchor()),
      child->leadingAnchor().constraintEqualTo(parent->leadingAnchor()),
      child->trailingAnchor().constraintEqualTo(parent->trailingAnchor()),
  });
}

std::shared_ptr<UIStackView> column(double spacing) {
  auto stack = std::make_shared<UIStackView>();
  stack->setAxis(UILayoutConstraintAxis::vertical);
  stack->setSpacing(spacing);
  stack->setTranslatesAutoresizingMaskIntoConstraints(false);
  return stack;
}

// A hairline across a column (horizontal) or between buttons of a row.
std::shared_ptr<UIView> hairline(UILayoutConstraintAxis axis) {
  auto line = std::make_shared<UIView>();
  line->setTranslatesAutoresizingMaskIntoConstraints(false);
  line->setBackgroundColor(separatorColor());
  line->accessibilityIdentifier = "alert-separator";
  // A horizontal line has a fixed height and stretches along its column; a vertical line has a
  // fixed width and gets its height from its container.
  const auto thickness = axis == UILayoutConstraintAxis::horizontal
                             ? line->heightAnchor().constraintEqualToConstant(kHairline)
                             : line->widthAnchor().constraintEqualToConstant(kHairline);
  NSLayoutConstraint::activate({thickness});
  return line;
}

// Title and message, centred, or nothing when there are neither.
std::shared_ptr<UIStackView> header(const std::optional<std::string>& title,
                                    const std::optional<std::string>& message,
                                    const EdgeInsets& margins, const Font& titleFont,
                                    const Font& messageFont, const Color& color) {
  // Returning null lets the caller skip the header, so a sheet without text starts straight with
  // its rows.
  if (!title && !message) return nullptr;
  auto stack = column(4);
  stack->setLayoutMargins(margins);
  stack->setLayoutMarginsRelativeArrangement(true);
  if (title) stack->addArrangedSubview(alertHeaderLabel(*title, titleFont, color));
  if (message) stack->addArrangedSubview(alertHeaderLabel(*message, messageFont, color));
  return stack;
}

std::shared_ptr<UIButton> sizedButton(const std::shared_ptr<UIButton>& button, double height,
                                      const Font& font) {
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->titleLabel()->setFont(font);
  NSLayoutConstraint::activate({button->heightAnchor().constraintEqualToConstant(height)});
  return button;
}

bool isCancel(const std::shared_ptr<UIAlertAction>& action) {
  return action->style() == UIAlertActionStyle::cancel;
}

// The emphasised action: the preferred one, else the cancel one.
bool isBold(const std::shared_ptr<UIAlertAction>& action,
            const std::shared_ptr<UIAlertAction>& preferred) {
  // With a preferred action only that one is bold; without one, every cancel action is.
  return preferred ? action == preferred : isCancel(action);
}

// Two buttons share a row only when each title fits its half of it.
bool fitSideBySide(const std::shared_ptr<UIButton>& first,
                   const std::shared_ptr<UIButton>& second) {
  // The room for each title is half the alert width less the title inset on both sides of a
  // button.
  constexpr double kTitleRoom = kAlertWidth / 2 - 2 * kAlertButtonTitleInset;
  return first->titleLabel()->intrinsicContentSize().width <= kTitleRoom &&
         second->titleLabel()->intrinsicContentSize().width <= kTitleRoom;
}

// The two buttons side by side, parted by a hairline.
std::shared_ptr<UIView> buttonRow(const std::shared_ptr<UIButton>& first,
                                  const std::shared_ptr<UIButton>& second) {
  auto between = hairline(UILayoutConstraintAxis::vertical);
  auto row = std::make_shared<UIView>();
  row->setTranslatesAutoresizingMaskIntoConstraints(false);
  for (const auto& view : {first, second}) row->addSubview(view);
  row->addSubview(between);
  // The buttons' heights come from sizedButton and match the row's, so only their tops are tied.
  // The equal-width constraint splits what the hairline leaves evenly: a row 271 wide with a
  // hairline 1 wide gives each button 135.
  NSLayoutConstraint::activate({
      row->heightAnchor().constraintEqualToConstant(kAlertButtonHeight),
      first->topAnchor().constraintEqualTo(row->topAnchor()),
      second->topAnchor().constraintEqualTo(row->topAnchor()),
      between->topAnchor().constraintEqualTo(row->topAnchor()),
      between->bottomAnchor().constraintEqualTo(row->bottomAnchor()),
      first->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
      between->leadingAnchor().constraintEqualTo(first->trailingAnchor()),
      second->leadingAnchor().constraintEqualTo(between->trailingAnchor()),
      second->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
      first->widthAnchor().constraintEqualTo(second->widthAnchor()),
  });
  return row;
}

}  // namespace

std::shared_ptr<UIView> makeAlertPanel(const std::optional<std::string>& title,
                                       const std::optional<std::string>& message,
                                       const std::vector<std::shared_ptr<UIAlertAction>>& actions,
                                       const std::shared_ptr<UIAlertAction>& preferred,
                                       const AlertButtonFactory& makeButton) {
  auto box = panel(Color::dynamic(Color::white(0.17), Color::white(0.97)));
  auto stack = column(0);
  pin(stack, box);
  if (title || message) {
    const AlertHeaderView::Look look{{19, 16, 19, 16},
                                     Font::systemFont(17, FontWeight::semibold),
                                     Font::systemFont(13),
                                     labelColor()};
    stack->addArrangedSubview(AlertHeaderView::make(title, message, look));
  }
  // Each button gets the fixed alert button height; the bold action gets a semibold 17-point
  // title, the others a regular one.
  const auto button = [&](const std::shared_ptr<UIAlertAction>& action) {
    const bool bold = isBold(action, preferred);
    return sizedButton(makeButton(action), kAlertButtonHeight,
                       Font::systemFont(17, bold ? FontWeight::semibold : FontWeight::regular));
  };
  // A copy, so the caller's order is left as it was.
  auto ordered = actions;
  if (ordered.size() == 2) {
    // Side by side, the cancel action on the left.
    std::stable_partition(ordered.begin(), ordered.end(), isCancel);
    auto first = button(ordered[0]);
    auto second = button(ordered[1]);
    // When either title is too wide, neither button is used and the code falls through to the
    // column below.
    if (fitSideBySide(first, second)) {
      // A hairline goes in only under the header; with no title or message the row is the first
      // thing in the panel.
      if (!stack->arrangedSubviews().empty())
        stack->addArrangedSubview(hairline(UILayoutConstraintAxis::horizontal));
      stack->addArrangedSubview(buttonRow(first, second));
      return box;
    }
  }
  // In the column, cancel actions move to the end in their own order; a pair already turned into
  // [Cancel, Delete] above becomes [Delete, Cancel] again.
  std::stable_partition(ordered.begin(), ordered.end(),
                        [](const auto& action) { return !isCancel(action); });
  for (const auto& action : ordered) {
    // A hairline goes before each button except one that would be first in the column, so lines
    // fall only between rows.
    if (!stack->arrangedSubviews().empty())
      stack->addArrangedSubview(hairline(UILayoutConstraintAxis::horizontal));
    stack->addArrangedSubview(button(action));
  }
  return box;
}

std::shared_ptr<UIView> makeActionSheetColumn(
    const std::optional<std::string>& title, const std::optional<std::string>& message,
    const std::vector<std::shared_ptr<UIAlertAction>>& actions,
    const std::shared_ptr<UIAlertAction>& preferred, const AlertButtonFactory& makeButton) {
  // The sheet column's spacing is the gap between the group panel and the cancel panel.
  auto sheet = column(kSheetMargin);
  auto rows = column(0);
  if (auto top =
          header(title, message, {14, 16, 14, 16}, Font::systemFont(13, FontWeight::semibold),
                 Font::systemFont(13), sheetHeaderColor())) {
    rows->addArrangedSubview(top);
  }
  // One cancel action is kept: each cancel action found replaces the one before, and none of them
  // gets a row in the group.
  std::shared_ptr<UIAlertAction> cancel;
  for (const auto& action : actions) {
    if (isCancel(action)) {
      cancel = action;
      continue;
    }
    // Unlike the alert, no action falls back to bold here; the cancel button at the bottom is
    // always semibold.
    const bool bold = action == preferred;
    auto button =
        sizedButton(makeButton(action), kSheetRowHeight,
                    Font::systemFont(20, bold ? FontWeight::semibold : FontWeight::regular));
    // The image is drawn as a template, so it takes the button's tint, with 14 points between it
    // and the title.
    if (action->image) {
      button->setImage(*action->image, UIControlState::normal());
      button->imageView()->rendersAsTemplate = true;
      button->imageTitlePadding = 14;
    }
    // Left-aligned titles get insets of 18 points on both sides.
    if (action->titleTextAlignment == TextAlignment::left) {
      button->contentHorizontalAlignment = UIControlContentHorizontalAlignment::left;
      button->setContentEdgeInsets({0, 18, 0, 18});
    }
    if (!rows->arrangedSubviews().empty())
      rows->addArrangedSubview(hairline(UILayoutConstraintAxis::horizontal));
    rows->addArrangedSubview(button);
  }
  // The group panel is added only when it holds a header or at least one row, so a sheet with only
  // a cancel action shows no empty rounded panel.
  if (!rows->arrangedSubviews().empty()) {
    auto group = panel(groupColor());
    pin(rows, group);
    sheet->addArrangedSubview(group);
  }
  // The cancel button gets its own panel, set apart from the group by the sheet's spacing.
  if (cancel) {
    auto box = panel(cancelPanelColor());
    pin(sizedButton(makeButton(cancel), kSheetRowHeight,
                    Font::systemFont(20, FontWeight::semibold)),
        box);
    sheet->addArrangedSubview(box);
  }
  return sheet;
}

}  // namespace tz::detail
