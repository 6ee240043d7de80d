#pragma once

#include <optional>
#include <string_view>

#include "foundation/url.h"

namespace tz {

// The App Store's web page of an app: "https://apps.apple.com/app/id<appId>".
// Nothing when no URL can be made from the joined text.
std::optional<URL> appStorePage(std::string_view appId);
// The page with the query item action=write-review.
std::optional<URL> appStoreReview(std::string_view appId);
// The page with the query items pt, ct and mt=8, in that order.
std::optional<URL> appStore(std::string_view appId, std::string_view providerToken,
                            std::string_view campaignToken);

// The Instagram app's profile link: "instagram://user?username=<userName>".
std::optional<URL> instagramApp(std::string_view userName);
// Instagram's web profile: "https://www.instagram.com/<userName>".
std::optional<URL> instagramWeb(std::string_view userName);

}  // namespace tz
