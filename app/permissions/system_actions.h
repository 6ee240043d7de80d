#pragma once

#include <functional>

namespace tz {

class UIApplication;
class URL;

// Opens the app's page of the system settings, when the application can open
// the settings URL.
void openAppSettings(UIApplication& application);

// Shows a web page (privacy policy, terms) in the desktop's browser. Only
// http and https pages are opened; `completion` gets whether it was.
void openWebPage(UIApplication& application, const URL& url,
                 std::function<void(bool)> completion = {});

}  // namespace tz
