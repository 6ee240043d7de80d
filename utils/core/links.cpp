/*
 * Builds App Store and Instagram links by appending the caller's text to fixed prefixes and
 * parsing the result, then adding query items for the review and campaign variants. Any failure to
 * parse gives nothing.
 */
#include "utils/core/links.h"

#include <string>

namespace tz {
namespace {

constexpr std::string_view kAppStorePagePrefix = "https://apps.apple.com/app/id";
constexpr std::string_view kInstagramAppPrefix = "instagram://user?username=";
constexpr std::string_view kInstagramWebPrefix = "https://www.instagram.com/";

// The rest is appended unescaped, so whether unusual characters are accepted is decided by
// URL::parse.
std::optional<URL> joined(std::string_view prefix, std::string_view rest) {
  std::string text(prefix);
  text.append(rest);
  return URL::parse(text);
}

}  // namespace

std::optional<URL> appStorePage(std::string_view appId) {
  return joined(kAppStorePagePrefix, appId);
}

std::optional<URL> appStoreReview(std::string_view appId) {
  auto page = appStorePage(appId);
  if (!page) return std::nullopt;
  return page->appendingQueryItems({{"action", "write-review"}});
}

std::optional<URL> appStore(std::string_view appId, std::string_view providerToken,
                            std::string_view campaignToken) {
  auto page = appStorePage(appId);
  if (!page) return std::nullopt;
  // mt is always 8; the tokens are passed as given, empty ones included.
  return page->appendingQueryItems(
      {{"pt", std::string(providerToken)}, {"ct", std::string(campaignToken)}, {"mt", "8"}});
}

std::optional<URL> instagramApp(std::string_view userName) {
  return joined(kInstagramAppPrefix, userName);
}

std::optional<URL> instagramWeb(std::string_view userName) {
  return joined(kInstagramWebPrefix, userName);
}

}  // namespace tz
