#pragma once

#include <memory>

#include "swiftui/hosting_controller.h"
#include "uikit/transitioning.h"

namespace tz {

// The hosting controller modal screens are shown in. It holds its
// transitioning delegate strongly, so a caller can hand over a freshly made
// delegate and forget it: the delegate lives as long as the controller.
class BaseHostingController : public UIHostingController {
 public:
  explicit BaseHostingController(ui::View rootView);

  const std::shared_ptr<UIViewControllerTransitioningDelegate>& strongTransitioningDelegate()
      const {
    return strongTransitioningDelegate_;
  }
  // Also becomes the controller's (weak) transitioning delegate; none clears both.
  void setStrongTransitioningDelegate(
      std::shared_ptr<UIViewControllerTransitioningDelegate> delegate);

 private:
  std::shared_ptr<UIViewControllerTransitioningDelegate> strongTransitioningDelegate_;
};

}  // namespace tz
