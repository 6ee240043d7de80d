#pragma once

#include <memory>
#include <string>

#include "uikit/view_controller.h"

namespace tz {

// A screen that says it is not available in this build.
std::shared_ptr<UIViewController> makeUnavailableScreen(const std::string& title);

}  // namespace tz
