#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/url.h"

namespace tz {

// An app of the App Store that the app links to: how to open it directly and
// where to send the user when it cannot be opened.
struct StoreApp {
  // Where to go when the app cannot be opened: a web page (which may be
  // absent) or the app's App Store page.
  class InstallSource {
   public:
    static InstallSource url(std::optional<URL> url) {
      return InstallSource(false, std::move(url));
    }
    static InstallSource appstore() { return InstallSource(true, std::nullopt); }

    bool isAppStore() const { return appStore_; }
    // The web page of a `url` source; nothing for appstore.
    const std::optional<URL>& webURL() const { return url_; }

    friend bool operator==(const InstallSource&, const InstallSource&) = default;

   private:
    InstallSource(bool appStore, std::optional<URL> url)
        : appStore_(appStore), url_(std::move(url)) {}
    bool appStore_;
    std::optional<URL> url_;
  };

  std::string title;
  std::string storeId;        // the App Store identifier (digits)
  std::optional<URL> scheme;  // opens the app directly when it is installed
  InstallSource installSource = InstallSource::appstore();

  // The link of the install source: the web page, or the App Store page of
  // `storeId` with the provider token "fixme" and the campaign token "tezmo".
  std::optional<URL> installURL() const;

  // The app itself (store id "5180263947", scheme "tezmo://"); made once.
  static const StoreApp& current();
  // The Instagram app (store id "389801252", scheme "instagram://"); made once.
  static const StoreApp& instagramApp();
  // Instagram opened at a user's profile, in the app when it is installed,
  // else on the web.
  static StoreApp instagram(std::string_view userName);
};

// What opening the store app opens: its scheme when that can be opened, else
// its install link when that can be opened, else nothing.
std::optional<URL> storeAppLinkToOpen(const StoreApp& app,
                                      const std::function<bool(const URL&)>& canOpen);

}  // namespace tz
