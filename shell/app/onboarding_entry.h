#pragma once

#include "swiftui/view.h"

namespace tz {

// The onboarding flow from its first page, with its own model.
ui::View makeOnboardingSceneView();

}  // namespace tz
