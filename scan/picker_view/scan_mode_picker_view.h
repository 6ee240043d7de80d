#pragma once

#include <functional>
#include <map>
#include <memory>

#include "app/kit/circle_view.h"
#include "app/model/scan_mode.h"
#include "scan/picker/scan_mode_picker_model.h"
#include "scan/picker_view/scan_mode_button.h"
#include "uikit/scroll_view.h"
#include "uikit/view.h"

namespace tz {

// The strip's scroll view: the wheel's vertical turns scroll it sideways,
// and it remembers that a wheel is scrolling until the scrolling settles.
class ScanModeStripScrollView : public UIScrollView {
 public:
  using UIScrollView::UIScrollView;
  bool scrollWheel(const ScrollWheelEvent& event) override;
  bool isWheelScrolling() const { return wheelScrolling_; }
  void wheelScrollingEnded() { wheelScrolling_ = false; }

 private:
  bool wheelScrolling_ = false;
};

// The horizontal strip of mode buttons under a fixed white ring: the mode
// centred under the ring is the selection; pressing the centred button
// reports a press, tapping another one scrolls to it. Dragging, flinging and
// the mouse wheel scroll it; it always comes to rest on a button.
class ScanModePickerView : public UIView, public UIScrollViewDelegate {
 public:
  static std::shared_ptr<ScanModePickerView> make(ScanMode selection,
                                                  std::function<void(ScanMode)> onModePressed,
                                                  std::function<void(ScanMode)> onModeChanged,
                                                  ScanModePickerModel::Services services);

  ScanMode selection() const { return model_->selection(); }
  bool selectionActive() const { return model_->selectionActive(); }
  // Set by the scene while the current mode's action runs, followed by
  // updateButtons.
  void setSelectionActive(bool active) { model_->setSelectionActive(active); }
  void updateButtons(bool animated) { model_->updateButtons(animated); }

  const ScanModePickerModel& model() const { return *model_; }
  const std::shared_ptr<ScanModeStripScrollView>& scrollView() const { return scrollView_; }
  const std::map<ScanMode, std::shared_ptr<ScanModeButton>>& buttons() const { return buttons_; }
  const std::shared_ptr<CircleView>& selectionView() const { return selectionView_; }

  Size intrinsicContentSize() const override {
    return {noIntrinsicMetric, ScanModePickerModel::kIntrinsicHeight};
  }
  void layoutSubviews() override;

  void scrollViewDidScroll(UIScrollView& scrollView) override;
  void scrollViewWillBeginDragging(UIScrollView& scrollView) override;
  void scrollViewWillEndDragging(UIScrollView& scrollView, const Point& velocity,
                                 Point& targetContentOffset) override;
  void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

  explicit ScanModePickerView(std::unique_ptr<ScanModePickerModel> model);

 private:
  void build();
  void showButton(ScanMode mode, bool animated);
  void showRing(ScanModePaint paint, bool animated);

  std::unique_ptr<ScanModePickerModel> model_;
  std::shared_ptr<ScanModeStripScrollView> scrollView_;
  std::map<ScanMode, std::shared_ptr<ScanModeButton>> buttons_;
  std::shared_ptr<CircleView> selectionView_;
};

}  // namespace tz
