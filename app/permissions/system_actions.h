#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tz {

class UIAlertController;
class UIApplication;
class URL;

// The oops alert's message, over the link, when no program opened a link.
inline constexpr const char* kLinkNotOpenedMessage = "No program here could open this link:";

// Opens the app's page of the system settings, when the application can open
// the settings URL.
void openAppSettings(UIApplication& application);

// Shows a web page (privacy policy, terms) in the desktop's browser. Only
// http and https pages are opened; `completion` gets whether it was.
void openWebPage(UIApplication& application, const URL& url,
                 std::function<void(bool)> completion = {});

// The "Oops..." alert with one OK button saying that no program opened
// `link`; presents nothing.
std::shared_ptr<UIAlertController> linkNotOpenedAlert(const std::string& link);

// Presents linkNotOpenedAlert over the top controller of the key window;
// without a window, nothing.
void presentLinkNotOpened(UIApplication& application, const std::string& link);

// Opens the link through the application's opener; when the opener cannot
// take it or no program opens it, presentLinkNotOpened.
void openLinkOrSayNot(UIApplication& application, const URL& url);

}  // namespace tz
