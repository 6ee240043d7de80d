/*
 * Draws the owed-saves notice as a UIKit capsule whose only subview is a label, and wraps it for
 * the SwiftUI tree. saveFailureNotice computes the text once from the owed saves and passes it to
 * the view on every update. setText ignores an unchanged text, so repeated updates cause no
 * relayout. The view sizes itself to its text plus side insets, and a geometry reader places it in
 * the band above the safe area, with hit testing off.
 */
#include "shell/app/save_failure_notice.h"

#include <algorithm>
#include <utility>

#include "shell/app/save_failure_alert.h"
#include "swiftui/representable.h"
#include "uikit/layout_constraint.h"
#include "uikit/system_colors.h"

namespace tz {
namespace {

// Fixed capsule height; it also sets the smallest band, kHeight + 8 = 34 points.
constexpr double kHeight = 26;
constexpr double kSideInset = 12;
constexpr double kWindowInset = 16;  // between the capsule and the window's sides

}  // namespace

// Only styles the view. The label is added as a subview in make(), so a view made with this
// constructor alone shows no text.
SaveFailureNoticeView::SaveFailureNoticeView() : label_(std::make_shared<UILabel>()) {
  setUserInteractionEnabled(false);
  // As wide as its text, narrower when the window is.
  setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::horizontal);
  setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::vertical);
  // Low horizontal resistance lets a narrow window squeeze the capsule. The label then shrinks its
  // font, down to 0.7 of 13 points.
  setContentCompressionResistancePriority(UILayoutPriorityDefaultLow,
                                          UILayoutConstraintAxis::horizontal);
  setBackgroundColor(systemRedColor().withAlphaComponent(0.14));
  label_->setFont(Font::systemFont(13, FontWeight::semibold));
  label_->setTextColor(systemRedColor());
  label_->textAlignment = TextAlignment::center;
  label_->adjustsFontSizeToFitWidth = true;
  label_->minimumScaleFactor = 0.7;
}

std::shared_ptr<SaveFailureNoticeView> SaveFailureNoticeView::make() {
  auto view = std::make_shared<SaveFailureNoticeView>();
  // The label becomes a subview only here, after the view is built.
  view->addSubview(view->label_);
  return view;
}

void SaveFailureNoticeView::setText(std::string text) {
  // Equal text returns before invalidating, so an update that repeats the text costs no layout
  // pass.
  if (text == label_->text()) return;
  label_->setText(std::move(text));
  // The intrinsic width depends on the text, so it must be recomputed.
  invalidateIntrinsicContentSize();
  setNeedsLayout();
}

Size SaveFailureNoticeView::intrinsicContentSize() const {
  // Example: a label 200 wide gives a 224 × 26 capsule.
  return {label_->intrinsicContentSize().width + 2 * kSideInset, kHeight};
}

void SaveFailureNoticeView::layoutSubviews() {
  UIView::layoutSubviews();
  const Rect area = bounds();
  // Half the height rounds the ends fully: 26 high gives a radius of 13.
  layer().cornerRadius = area.height() / 2;
  // The width is clamped at zero, so bounds narrower than 24 give an empty label instead of a
  // negative width.
  label_->setFrame(Rect(area.minX() + kSideInset, area.minY(),
                        std::max(0.0, area.width() - 2 * kSideInset), area.height()));
}

ui::View saveFailureNotice(const OwedSaves& owed) {
  ui::View notice = ui::UIViewRepresentable<SaveFailureNoticeView>(
      [] { return SaveFailureNoticeView::make(); },
      [text = owedSavesNotice(owed)](SaveFailureNoticeView& view) { view.setText(text); });
  // Centred in the band above the safe area.
  return ui::GeometryReader([notice](const ui::GeometryProxy& proxy) {
           const double top = proxy.safeAreaInsets().top;
           // Example: a top inset of 47 gives a 47-point band, and no inset gives 34, so the
           // notice still has room.
           const double band = std::max(top, kHeight + 8);
           // The reader's origin is at the safe area's top. The offset of -top moves the band up
           // to the window's top edge, where the notice is centred with 16 points on each side.
           return notice.frame(std::nullopt, kHeight)
               .padding(ui::Edges::horizontal(), kWindowInset)
               .frame(proxy.size().width, band)
               .offset(0, -top);
         })
      .allowsHitTesting(false);
}

}  // namespace tz
