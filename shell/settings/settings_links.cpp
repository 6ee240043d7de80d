/*
 * Reads the settings screen's link tokens, support address and Instagram user through a name
 * lookup, usually the process environment, and checks each value before it replaces the struct's
 * default. fromSettings calls take once per field, passing that field's validator. take keeps the
 * default when there is no lookup, when the name is unset, or when the value is empty or fails its
 * check. The validators only check characters and lengths, and they count only ASCII letters and
 * digits as alphanumeric.
 */
#include "shell/settings/settings_links.h"

#include <algorithm>

#include "foundation/process_info.h"

namespace tz {

namespace {

// Does not depend on the locale, unlike std::isalnum; bytes at 0x80 and above never count as
// letters or digits.
bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void take(const SettingsLinks::Lookup& lookup, const char* name, bool (*valid)(const std::string&),
          std::string& field) {
  // An empty std::function leaves every field at its default instead of being called.
  if (!lookup) return;
  const std::optional<std::string> value = lookup(name);
  if (value && !value->empty() && valid(*value)) field = *value;
}

}  // namespace

bool isValidLinkToken(const std::string& text) {
  if (text.empty() || text.size() > 64) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '-' || c == '_' || c == '.'; });
}

bool isValidMailAddress(const std::string& text) {
  if (text.empty() || text.size() > 254 || text.front() == '-') return false;
  const auto at = text.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return false;
  if (text.find('@', at + 1) != std::string::npos) return false;
  const std::string domain = text.substr(at + 1);
  if (domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.') {
    return false;
  }
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || c == '"' || c == ',' || c == '<' || c == '>' || c == '\\' ||
           c == '(' || c == ')' || c == ';' || c == ':' || c == '?' || c == '&' || c == '=';
  });
}

bool isValidInstagramUser(const std::string& text) {
  if (text.empty() || text.size() > 30) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '.' || c == '_'; });
}

SettingsLinks SettingsLinks::fromSettings(const Lookup& lookup) {
  SettingsLinks links;
  take(lookup, kProviderTokenSetting, isValidLinkToken, links.providerToken);
  take(lookup, kCampaignTokenSetting, isValidLinkToken, links.campaignToken);
  take(lookup, kSupportAddressSetting, isValidMailAddress, links.supportAddress);
  take(lookup, kInstagramUserSetting, isValidInstagramUser, links.instagramUser);
  return links;
}

SettingsLinks SettingsLinks::fromEnvironment() {
  return fromSettings([](const std::string& name) { return ProcessInfo::environment(name); });
}

}  // namespace tz
