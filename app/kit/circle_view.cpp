/*
 * Draws a ring as a bordered square subview whose corner radius is half its side, centred in this
 * view on each layout.
 */
#include "app/kit/circle_view.h"

namespace tz {

CircleView::CircleView(const Color& color, double radius, double thickness)
    : UIView(Rect::zero()),
      contentView_(std::make_shared<UIView>()),
      radius_(radius),
      thickness_(thickness),
      color_(color) {
  contentView_->layer().shadowRadius = 0;
  contentView_->layer().borderWidth = thickness_;
  contentView_->layer().borderColor = color_;
}

void CircleView::layoutSubviews() {
  UIView::layoutSubviews();
  // The subview is added on the first layout, and the check stops later layouts from adding it
  // again.
  if (contentView_->superview().get() != this) addSubview(contentView_);
  // For example, radius 20 gives a 40x40 square with corner radius 20, which is a circle.
  contentView_->setBounds(Rect(0, 0, 2 * radius_, 2 * radius_));
  contentView_->setCenter(bounds().center());
  contentView_->layer().cornerRadius = radius_;
}

}  // namespace tz
