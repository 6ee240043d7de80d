#pragma once

#include <memory>

#include "graphics/color.h"
#include "uikit/view.h"

namespace tz {

// A ring of `radius` with a border of `thickness` in `color`, centred in the
// view; its intrinsic size is the circle's.
class CircleView : public UIView {
 public:
  CircleView(const Color& color, double radius, double thickness);

  const std::shared_ptr<UIView>& contentView() const { return contentView_; }
  double radius() const { return radius_; }
  double thickness() const { return thickness_; }
  const Color& color() const { return color_; }

  Size intrinsicContentSize() const override { return {2 * radius_, 2 * radius_}; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIView> contentView_;
  double radius_;
  double thickness_;
  Color color_;
};

}  // namespace tz
