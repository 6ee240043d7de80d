#pragma once

#include <memory>
#include <optional>

#include "uikit/gesture_recognizer.h"
#include "uikit/view.h"
#include "uikit/view_controller.h"

namespace tz {

// Where a presented controller's view rests in a container of its window:
// a sheet at its detent, anything else filling the container.
Rect presentedViewFrame(UIViewController& presented, const UIView& container);

// The view a presented controller's view sits in, filling the window. It
// keeps a sheet at its detent as the window's size and safe area change, and
// lets a finger drag the sheet between its detents or down to dismiss it.
class PresentationContainerView : public UIView, public UIGestureRecognizerDelegate {
 public:
  explicit PresentationContainerView(const Rect& frame);
  ~PresentationContainerView() override;

  // Takes charge of the presented controller, whose view is inside.
  void manage(const std::shared_ptr<UIViewController>& presented);
  // Lets go of it (its view keeps no recognizer of ours).
  void release();

  void layoutSubviews() override;
  using UIView::gestureRecognizerShouldBegin;
  bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

 private:
  void handlePan(UIPanGestureRecognizer& pan);
  void drag(double fingerTop);
  void settle(double velocity);
  bool mayDismiss(UIViewController& presented);

  std::weak_ptr<UIViewController> presented_;
  std::shared_ptr<UIPanGestureRecognizer> pan_;
  std::weak_ptr<UIView> panView_;
  double dragStartTop_ = 0;
  double fingerTop_ = 0;
  bool dragging_ = false;
  bool settling_ = false;
  // The sheet view's own corners, given back when it is let go.
  struct Corners {
    double radius = 0;
    CACornerMask masked{};
    bool masks = false;
  };
  std::optional<Corners> sheetCorners_;
};

}  // namespace tz
