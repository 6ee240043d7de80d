#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tz {

class UIAlertController;
class UIApplication;
class URL;

// The oops alert's message, over the link, when no program opened a link.
inline constexpr const char* kLinkNotOpenedMessage = "No program here could open this link:";
// The oops alert's message, over the link, when no URL can be made of it.
inline constexpr const char* kLinkNotValidMessage = "This link is not a valid address:";

// The oops alert's message for a link whose scheme is not passed on:
// "Tezmo doesn't open javascript: links."
std::string linkSchemeRefusedMessage(const std::string& scheme);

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
// take it or no program opens it, presentLinkNotOpened naming `shownLink`
// (the URL itself when empty).
void openLinkOrSayNot(UIApplication& application, const URL& url,
                      const std::string& shownLink = "");

// Opens a link as written (in an answer) whose scheme is one of `schemes`:
// made a valid URL (urlFromLink) and handed to openLinkOrSayNot. Any other
// scheme, or a link no URL can be made of, shows the "Oops..." alert saying
// so.
void openWrittenLinkOrSayWhy(UIApplication& application, const std::string& link,
                             const std::vector<std::string>& schemes);

}  // namespace tz
