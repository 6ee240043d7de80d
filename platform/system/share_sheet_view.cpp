/*
 * Builds the share sheet's view from ShareSheetContent. At the top are the preview's title and
 * subtitle with a round close button, then a full-width hairline, then one rounded group with a
 * button per row. The helpers each return a view set up for Auto Layout, and makeShareSheetView
 * adds them to the root and pins them with a single batch of constraints. The close button calls
 * content.cancel, and each row calls content.perform with its activity type.
 */
#include "system/detail/share_sheet_view.h"

#include "graphics/canvas.h"
#include "graphics/named_images.h"
#include "uikit/button.h"
#include "uikit/image_view.h"
#include "uikit/label.h"
#include "uikit/layout_constraint.h"
#include "uikit/screen.h"
#include "uikit/stack_view.h"
#include "uikit/system_colors.h"

namespace tz::detail {
namespace {

constexpr double kMargin = 16;
constexpr double kRowHeight = 52;
constexpr double kIconSide = 22;
constexpr double kCloseSide = 30;
constexpr double kGroupRadius = 10;
// Half a point tall, so separators draw as hairlines.
constexpr double kHairline = 0.5;

// The cross of the close button, in its tint.
class CloseMark : public UIView {
 public:
  // Touches pass through the cross to the button it sits in.
  CloseMark() { setUserInteractionEnabled(false); }
  void draw(Canvas& canvas, const Rect&) override {
    // Insetting the 30-point square by 10.5 on each side leaves a 9-point cross in its centre.
    const Rect box = bounds().insetBy(10.5, 10.5);
    Path cross;
    cross.moveTo({box.minX(), box.minY()});
    cross.addLineTo({box.maxX(), box.maxY()});
    cross.moveTo({box.maxX(), box.minY()});
    cross.addLineTo({box.minX(), box.maxY()});
    // The tint is resolved against the current light or dark style on every draw, so the cross
    // follows a style change when redrawn.
    canvas.strokePath(cross, tintColor().resolved(traitCollection().userInterfaceStyle),
                      StrokeStyle{2, LineCap::round, LineJoin::round});
  }
};

std::shared_ptr<UIView> line() {
  auto view = std::make_shared<UIView>();
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  view->setBackgroundColor(separatorColor());
  view->accessibilityIdentifier = "share-separator";
  // Only the height is fixed; the caller's constraints decide the width.
  NSLayoutConstraint::activate({view->heightAnchor().constraintEqualToConstant(kHairline)});
  return view;
}

std::shared_ptr<UILabel> label(const std::string& text, const Font& font, const Color& color,
                               int lines) {
  auto view = std::make_shared<UILabel>();
  view->setText(text);
  view->setFont(font);
  view->setTextColor(color);
  view->setNumberOfLines(lines);
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  return view;
}

std::shared_ptr<UIButton> closeButton(const std::function<void()>& cancel) {
  auto button = std::make_shared<UIButton>(UIButtonType::custom);
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setBackgroundColor(tertiarySystemFillColor());
  // A radius of half the side turns the 30-point square into a circle.
  button->layer().cornerRadius = kCloseSide / 2;
  button->setTintColor(Color::dynamic(Color::white(0.7), Color::white(0.45)));
  button->accessibilityIdentifier = "cancel";
  button->accessibilityLabel = "Close";
  auto mark = std::make_shared<CloseMark>();
  // The cross gets a fixed frame the size of the button, not constraints, so it depends on
  // kCloseSide matching the button's size constraints.
  mark->setFrame({0, 0, kCloseSide, kCloseSide});
  button->addSubview(mark);
  button->addAction([cancel](UIControl&) { cancel(); }, UIControlEvents::touchUpInside());
  NSLayoutConstraint::activate({
      button->widthAnchor().constraintEqualToConstant(kCloseSide),
      button->heightAnchor().constraintEqualToConstant(kCloseSide),
  });
  return button;
}

// A row: the title at the leading edge, the activity's symbol at the
// trailing one.
std::shared_ptr<UIButton> row(const ShareSheetRow& item,
                              const std::function<void(const std::string&)>& perform) {
  auto button = std::make_shared<UIButton>(UIButtonType::system);
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  button->setTitle(item.title, UIControlState::normal());
  button->titleLabel()->setFont(Font::systemFont(17));
  button->setTintColor(labelColor());
  button->contentHorizontalAlignment = UIControlContentHorizontalAlignment::left;
  // The trailing inset is kMargin plus kIconSide (38 points). The icon sits 16 points from the
  // trailing edge and is 22 wide, so a long title stops at the icon's leading edge.
  button->setContentEdgeInsets({0, kMargin, 0, kMargin + kIconSide});
  button->accessibilityIdentifier = item.activityType;
  // item refers into content.rows; copying the type keeps the action usable after content is gone.
  const std::string type = item.activityType;
  button->addAction([perform, type](UIControl&) { perform(type); },
                    UIControlEvents::touchUpInside());
  NSLayoutConstraint::activate({button->heightAnchor().constraintEqualToConstant(kRowHeight)});
  const NamedImageRequest request{
      item.symbol, true, {kIconSide, kIconSide}, UIScreen::main().scale(), Color::black()};
  // If the symbol cannot be resolved, the row shows its title alone, with no placeholder.
  if (auto symbol = resolveNamedImage(request)) {
    auto icon = std::make_shared<UIImageView>(*symbol);
    icon->rendersAsTemplate = true;
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->addSubview(icon);
    NSLayoutConstraint::activate({
        icon->widthAnchor().constraintEqualToConstant(kIconSide),
        icon->heightAnchor().constraintEqualToConstant(kIconSide),
        icon->trailingAnchor().constraintEqualTo(button->trailingAnchor(), -kMargin),
        icon->centerYAnchor().constraintEqualTo(button->centerYAnchor()),
    });
  }
  return button;
}

}  // namespace

std::shared_ptr<UIView> makeShareSheetView(const ShareSheetContent& content) {
  auto root = std::make_shared<UIView>();
  root->setBackgroundColor(sheetGroupedBackgroundColor());

  // The header: what is shared, and the close button.
  auto title =
      label(content.previewTitle, Font::systemFont(15, FontWeight::semibold), labelColor(), 2);
  auto subtitle = label(content.previewSubtitle, Font::systemFont(13), secondaryLabelColor(), 1);
  auto close = closeButton(content.cancel);
  auto divider = line();
  for (const auto& view : std::vector<std::shared_ptr<UIView>>{title, subtitle, close, divider})
    root->addSubview(view);

  // The activities, one rounded group.
  auto group = std::make_shared<UIStackView>();
  group->setAxis(UILayoutConstraintAxis::vertical);
  group->setTranslatesAutoresizingMaskIntoConstraints(false);
  group->setBackgroundColor(sheetSecondaryGroupedBackgroundColor());
  group->layer().cornerRadius = kGroupRadius;
  // Clipping makes the row backgrounds and separators follow the group's rounded corners.
  group->setClipsToBounds(true);
  for (const ShareSheetRow& item : content.rows) {
    // A separator goes before every row except the first, so n rows give n−1 separators; three
    // rows make five arranged views.
    if (!group->arrangedSubviews().empty()) {
      // Separators start where the titles do.
      auto inset = std::make_shared<UIView>();
      inset->setTranslatesAutoresizingMaskIntoConstraints(false);
      auto separator = line();
      inset->addSubview(separator);
      NSLayoutConstraint::activate({
          separator->topAnchor().constraintEqualTo(inset->topAnchor()),
          separator->bottomAnchor().constraintEqualTo(inset->bottomAnchor()),
          separator->leadingAnchor().constraintEqualTo(inset->leadingAnchor(), kMargin),
          separator->trailingAnchor().constraintEqualTo(inset->trailingAnchor()),
      });
      group->addArrangedSubview(inset);
    }
    group->addArrangedSubview(row(item, content.perform));
  }
  root->addSubview(group);

  const auto safe = root->safeAreaLayoutGuide();
  // The close button's top sits 2 points above the title's, and the title stops 12 points before
  // it. The group has no bottom constraint, so its height comes from its rows.
  NSLayoutConstraint::activate({
      close->topAnchor().constraintEqualTo(safe->topAnchor(), 18),
      close->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -kMargin),
      title->topAnchor().constraintEqualTo(safe->topAnchor(), 20),
      title->leadingAnchor().constraintEqualTo(root->leadingAnchor(), kMargin),
      title->trailingAnchor().constraintEqualTo(close->leadingAnchor(), -12),
      subtitle->topAnchor().constraintEqualTo(title->bottomAnchor(), 2),
      subtitle->leadingAnchor().constraintEqualTo(title->leadingAnchor()),
      subtitle->trailingAnchor().constraintEqualTo(title->trailingAnchor()),
      divider->topAnchor().constraintEqualTo(subtitle->bottomAnchor(), 16),
      divider->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
      divider->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
      group->topAnchor().constraintEqualTo(divider->bottomAnchor(), 20),
      group->leadingAnchor().constraintEqualTo(root->leadingAnchor(), kMargin),
      group->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -kMargin),
  });
  return root;
}

}  // namespace tz::detail
