/*
 * Sets up the loading cover. The background is the system background at 75 percent opacity, and
 * the indicator spins in label colour from construction.
 */
#include "app/kit/ui_loading_view.h"

#include "uikit/label.h"
#include "uikit/system_colors.h"

namespace tz {

UILoadingView::UILoadingView(const Rect& frame)
    : UIView(frame),
      loadingView_(
          std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorView::Style::medium)) {
  setBackgroundColor(systemBackgroundColor().withAlphaComponent(0.75));
  loadingView_->color = labelColor();
  loadingView_->startAnimating();
}

void UILoadingView::layoutSubviews() {
  UIView::layoutSubviews();
  if (loadingView_->superview().get() != this) addSubview(loadingView_);
  // The indicator is sized to its intrinsic size and centred on each pass, so it stays centred
  // after any resize.
  const Size size = loadingView_->intrinsicContentSize();
  loadingView_->setBounds(Rect(0, 0, size.width, size.height));
  loadingView_->setCenter(bounds().center());
}

}  // namespace tz
