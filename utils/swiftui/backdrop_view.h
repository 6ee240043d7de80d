#pragma once

#include <memory>

#include "uikit/animation.h"
#include "uikit/visual_effect_view.h"

namespace tz {

// A live, unblurred view of what lies behind it: a plain blur frozen at zero
// strength by a stopped animator. Owners blur it as they like on top. Made
// only through make(); main thread only.
class UIBackdropView : public UIVisualEffectView {
 public:
  static std::shared_ptr<UIBackdropView> make();

  // Its area reads what lies beneath, which its owner blurs.
  bool drawsBackdrop() const override { return true; }

  // The animator that froze the effect.
  const std::shared_ptr<UIViewPropertyAnimator>& animator() const { return animator_; }

 private:
  struct Token {};

 public:
  explicit UIBackdropView(Token) {}

 private:
  std::shared_ptr<UIViewPropertyAnimator> animator_;
};

}  // namespace tz
