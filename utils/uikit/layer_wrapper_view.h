#pragma once

#include <functional>
#include <memory>

#include "uikit/layer.h"
#include "uikit/view.h"

namespace tz {

// Shows one layer and keeps it centred on (`centers`) and sized to (`fills`)
// the view's bounds on every layout pass; `onLayout` runs at the end of each
// pass. The view takes no touches.
template <typename Layer = CALayer>
class LayerWrapperView : public UIView {
 public:
  LayerWrapperView(std::shared_ptr<Layer> wrapped, bool fills, bool centers)
      : UIView(wrapped->frame()), fills(fills), centers(centers), wrapped_(std::move(wrapped)) {
    layer().addSublayer(wrapped_);
    setUserInteractionEnabled(false);
  }

  const std::shared_ptr<Layer>& wrapped() const { return wrapped_; }
  std::function<void(LayerWrapperView&)> onLayout;
  bool fills;
  bool centers;

  void layoutSubviews() override {
    UIView::layoutSubviews();
    Rect b = bounds();
    if (centers) wrapped_->position = {b.midX(), b.midY()};
    if (fills) wrapped_->setFrame(b);
    if (auto callback = onLayout) callback(*this);
  }

 private:
  std::shared_ptr<Layer> wrapped_;
};

}  // namespace tz
