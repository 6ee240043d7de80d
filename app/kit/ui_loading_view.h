#pragma once

#include <memory>

#include "uikit/activity_indicator_view.h"
#include "uikit/view.h"

namespace tz {

// A translucent cover with a spinning indicator in its centre.
class UILoadingView : public UIView {
 public:
  explicit UILoadingView(const Rect& frame = Rect::zero());

  const std::shared_ptr<UIActivityIndicatorView>& loadingView() const { return loadingView_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIActivityIndicatorView> loadingView_;
};

}  // namespace tz
