/*
 * Describes the apps the app links to and chooses which of an app's links to open, given a check
 * of what the device can open.
 */
#include "app/model/store_app.h"

#include "app/resources/generated_strings.h"
#include "utils/core/environment.h"
#include "utils/core/links.h"

namespace tz {

namespace {

constexpr std::string_view kProviderToken = "fixme";
constexpr std::string_view kCampaignToken = "tezmo";
constexpr std::string_view kInstagramStoreId = "389801252";

}  // namespace

std::optional<URL> StoreApp::installURL() const {
  // A web source returns its page, which may be absent.
  if (!installSource.isAppStore()) return installSource.webURL();
  return appStore(storeId, kProviderToken, kCampaignToken);
}

const StoreApp& StoreApp::current() {
  static const StoreApp app{Target::main().displayName(), "5180263947", URL::parse("tezmo://"),
                            InstallSource::appstore()};
  return app;
}

const StoreApp& StoreApp::instagramApp() {
  static const StoreApp app{GeneratedStrings::General::instagram(), std::string(kInstagramStoreId),
                            URL::parse("instagram://"), InstallSource::appstore()};
  return app;
}

// Keeps Instagram's title and store id but swaps in the profile's scheme and a web install source,
// so installURL gives the web profile, never the store page.
StoreApp StoreApp::instagram(std::string_view userName) {
  return StoreApp{instagramApp().title, instagramApp().storeId, tz::instagramApp(userName),
                  InstallSource::url(instagramWeb(userName))};
}

std::optional<URL> storeAppLinkToOpen(const StoreApp& app,
                                      const std::function<bool(const URL&)>& canOpen) {
  // The scheme wins when both can be opened; canOpen is asked about the scheme before the install
  // link.
  if (app.scheme && canOpen(*app.scheme)) return app.scheme;
  auto install = app.installURL();
  if (install && canOpen(*install)) return install;
  return std::nullopt;
}

}  // namespace tz
