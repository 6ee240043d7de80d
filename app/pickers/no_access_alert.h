#pragma once

#include <memory>
#include <string>

#include "uikit/alert_controller.h"

namespace tz {

// "No Access" with `message`, "Cancel" and "Settings" (preferred; it opens
// the app's page in the settings), presented over the top controller.
void presentNoAccessAlert(std::string message);

// The message shown when the machine has no camera.
inline constexpr const char* kNoCameraFoundMessage = "No camera was found on this computer.";

}  // namespace tz
