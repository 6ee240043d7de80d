#pragma once

namespace tz {

class UIApplication;

// Opens the app's page of the system settings, when the application can open
// the settings URL.
void openAppSettings(UIApplication& application);

}  // namespace tz
