/*
 * A hosting controller that owns its transitioning delegate and also sets it as the controller's
 * regular transitioning delegate.
 */
#include "utils/uikit/base_hosting_controller.h"

namespace tz {

BaseHostingController::BaseHostingController(ui::View rootView)
    : UIHostingController(std::move(rootView)) {}

void BaseHostingController::setStrongTransitioningDelegate(
    std::shared_ptr<UIViewControllerTransitioningDelegate> delegate) {
  strongTransitioningDelegate_ = std::move(delegate);
  transitioningDelegate = strongTransitioningDelegate_;
}

}  // namespace tz
