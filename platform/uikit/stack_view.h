#pragma once

#include <memory>
#include <vector>

#include "uikit/view.h"

namespace tz {

// Lays its arranged subviews out in a row or a column with constraints.
// Hidden arranged subviews take no space.
class UIStackView : public UIView {
 public:
  // fillProportionally lays out as fill; equalCentering as equalSpacing.
  enum class Distribution { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };
  // leading is top for a row; trailing is bottom.
  enum class Alignment { fill, leading, firstBaseline, center, trailing, lastBaseline };

  explicit UIStackView(std::vector<std::shared_ptr<UIView>> arrangedSubviews = {});

  const std::vector<std::shared_ptr<UIView>>& arrangedSubviews() const { return arranged_; }
  void addArrangedSubview(const std::shared_ptr<UIView>& view);
  void insertArrangedSubview(const std::shared_ptr<UIView>& view, std::size_t index);
  // The view stays a subview, as on the platform.
  void removeArrangedSubview(const UIView* view);

  UILayoutConstraintAxis axis() const { return axis_; }
  void setAxis(UILayoutConstraintAxis axis);
  double spacing() const { return spacing_; }
  void setSpacing(double spacing);
  Distribution distribution() const { return distribution_; }
  void setDistribution(Distribution distribution);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment alignment);
  bool isLayoutMarginsRelativeArrangement() const { return marginsRelative_; }
  void setLayoutMarginsRelativeArrangement(bool relative);

  void subviewHiddenDidChange(UIView* subview) override;
  void willRemoveSubview(UIView* subview) override;
  void didMoveToSuperview() override;
  void layoutSubviews() override;

 private:
  void rebuild();
  // Makes the arranged views subviews; returns the ones not hidden.
  std::vector<std::shared_ptr<UIView>> adoptArrangedViews();
  void addStackConstraint(std::shared_ptr<NSLayoutConstraint> constraint,
                          UILayoutPriority priority = UILayoutPriorityRequired);
  void constrainAlongAxis(const std::vector<std::shared_ptr<UIView>>& visible, LayoutItem& box);
  void constrainAcrossAxis(const std::vector<std::shared_ptr<UIView>>& visible, LayoutItem& box);
  bool hasPendingSubviews() const;

  std::vector<std::shared_ptr<UIView>> arranged_;
  UILayoutConstraintAxis axis_ = UILayoutConstraintAxis::horizontal;
  double spacing_ = 0;
  Distribution distribution_ = Distribution::fill;
  Alignment alignment_ = Alignment::fill;
  bool marginsRelative_ = false;
  std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
  std::vector<std::shared_ptr<UILayoutGuide>> spacers_;
  bool rebuilding_ = false;
};

}  // namespace tz
