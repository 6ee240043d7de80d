/*
 * Supplies the process-wide editor delegate and passes each dismiss request on to the editor
 * itself.
 */
#include "app/tweaks/application_tweak_editor_delegate.h"

#include <utility>

#include "uikit/application.h"

namespace tz {

ApplicationTweakEditorDelegate& ApplicationTweakEditorDelegate::shared() {
  // Allocated once and never deleted, so the reference stays valid even during static destruction.
  static ApplicationTweakEditorDelegate& delegate =
      *new ApplicationTweakEditorDelegate(UIApplication::shared());
  return delegate;
}

void ApplicationTweakEditorDelegate::tweakEditorRequestsDismiss(
    TweakEditorViewController& editor, TweakEditorViewController::Completion completion) {
  editor.dismiss(true, std::move(completion));
}

}  // namespace tz
