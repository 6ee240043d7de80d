#pragma once

#include <functional>

#include "app/tweaks/tweak_store.h"
#include "swiftui/hosting_controller.h"

namespace tz {

// The developer screen that edits a tweak store: a switch that enables the
// store, one switch per tweak under its collection and group (greyed while
// the store is disabled, since a disabled store answers the defaults), and
// Done, which asks the delegate to close the screen. No screen of the app
// presents it.
class TweakEditorViewController : public UIHostingController {
 public:
  using Completion = std::function<void()>;

  class Delegate {
   public:
    virtual ~Delegate() = default;
    // Closes `editor`, then runs `completion`.
    virtual void tweakEditorRequestsDismiss(TweakEditorViewController& editor,
                                            Completion completion) = 0;
  };

  // Edits Tweaks::defaultStore(), closed by the application
  // (ApplicationTweakEditorDelegate::shared()).
  TweakEditorViewController();
  // The store and the delegate outlive the controller.
  TweakEditorViewController(TweakStore& store, Delegate& delegate);

  TweakStore& store() const { return store_; }
  Delegate& delegate() const { return delegate_; }

  // What Done does: asks the delegate to close the screen.
  void done(Completion completion = {});

  void loadView() override;

 private:
  TweakStore& store_;
  Delegate& delegate_;
};

}  // namespace tz
