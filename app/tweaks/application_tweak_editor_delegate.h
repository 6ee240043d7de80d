#pragma once

#include "app/tweaks/tweak_editor_view_controller.h"

namespace tz {

class UIApplication;

// The application's side of the tweak editor: asked to close the editor, it
// dismisses it, animated, and runs the completion when the dismissal ends.
class ApplicationTweakEditorDelegate : public TweakEditorViewController::Delegate {
 public:
  // The one delegate, for UIApplication::shared().
  static ApplicationTweakEditorDelegate& shared();

  UIApplication& application() const { return application_; }

  void tweakEditorRequestsDismiss(TweakEditorViewController& editor,
                                  TweakEditorViewController::Completion completion) override;

 private:
  explicit ApplicationTweakEditorDelegate(UIApplication& application) : application_(application) {}

  UIApplication& application_;
};

}  // namespace tz
