/*
 * Returns a new OnboardingSceneView as a ui::View.
 */
#include "shell/app/onboarding_entry.h"

#include "shell/onboarding/onboarding_scene_view.h"

namespace tz {

ui::View makeOnboardingSceneView() { return OnboardingSceneView(); }

}  // namespace tz
