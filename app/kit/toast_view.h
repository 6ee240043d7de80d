#pragma once

#include <memory>

#include "app/kit/dynamic_blur_view.h"
#include "dispatch/timer.h"
#include "uikit/layout_constraint.h"
#include "uikit/view.h"

namespace tz {

// A capsule that slides down from the top of a view, stays for a while and
// slides away; a tap or an upward swipe dismisses it early.
class ToastView : public UIView {
 public:
  explicit ToastView(const Rect& frame = Rect::zero());
  ~ToastView() override;

  // Adds the toast under the top safe area of `view` and slides it in; it
  // leaves by itself after `duration` seconds. Ignored while displayed.
  void show(const std::shared_ptr<UIView>& view, bool animated, double duration);
  // The user's dismissal: the selection haptic, then the exit when displayed.
  void hide();
  void updateColors();

  bool displayed() const { return displayed_; }
  const std::shared_ptr<Timer>& hideTimer() const { return hideTimer_; }
  const std::shared_ptr<DynamicBlurView>& blurView() const { return blurView_; }
  const std::shared_ptr<UIView>& shadowView() const { return shadowView_; }

  static constexpr double kShowDuration = 0.5;
  static constexpr double kHideDuration = 0.75;

  Size intrinsicContentSize() const override { return {160, 50}; }
  void layoutSubviews() override;
  void traitCollectionDidChange(const std::optional<UITraitCollection>& previous) override;

 private:
  void dismiss();

  std::shared_ptr<Timer> hideTimer_;
  bool displayed_ = false;
  std::shared_ptr<DynamicBlurView> blurView_;
  std::shared_ptr<UIView> shadowView_;
  std::vector<std::shared_ptr<NSLayoutConstraint>> placement_;
};

}  // namespace tz
