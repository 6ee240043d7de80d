#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/remote_settings/gemini_backend.h"
#include "app/remote_settings/home_tab.h"
#include "app/remote_settings/remote_settings_client.h"
#include "app/settings/theme.h"
#include "foundation/json.h"
#include "foundation/url.h"

namespace tz {

// What the remote configuration sets, with the built-in defaults.
struct RemoteSettings {
  // Where a value came from: local until the service itself says "remote".
  enum class Source { remote, local };

  static constexpr const char* kDefaultGeminiModel = "gemini-2.5-flash";
  static constexpr std::int64_t kDefaultChatMaxOutputTokens = 2048;
  static constexpr std::int64_t kMaxChatOutputTokens = 65536;

  Source source = Source::local;                                   // "source"
  std::string userCohort = "none";                                 // "user_cohort"
  bool showOnboarding = true;                                      // "show_onboarding"
  GeminiBackend geminiBackend = GeminiBackend::googleAI;           // "gemini_backend"
  std::string geminiModel = kDefaultGeminiModel;                   // "gemini_model"
  HomeTab startTab = HomeTab::scan;                                // "start_tab"
  Theme startTheme = Theme::dark;                                  // "start_theme"
  std::int64_t chatMaxOutputTokens = kDefaultChatMaxOutputTokens;  // "chat_max_output_tokens"

  // The app's client: the live one over the remote configuration, made once.
  static const RemoteSettingsClient<RemoteSettings>& defaultClient();

  friend bool operator==(const RemoteSettings&, const RemoteSettings&) = default;
};

// "remote" or "local".
std::string_view rawValue(RemoteSettings::Source source);
std::optional<RemoteSettings::Source> remoteSettingsSourceFromRawValue(std::string_view raw);

// Decodes key by key over the defaults: a key that is missing, null, of the
// wrong type or naming no case keeps its default, and no key affects another.
// Only a value that is not a JSON object fails (tz::Error). A model name with
// characters other than letters, digits, ".", "-" and "_" keeps the default
// and is reported as a soft assertion; the output tokens are kept within
// 1...kMaxChatOutputTokens.
void from_json(const Json& json, RemoteSettings& settings);
void to_json(Json& json, const RemoteSettings& settings);

// The product's web pages.
namespace AppLinks {
const URL& termsOfUse();
const URL& privacyPolicy();
}  // namespace AppLinks

}  // namespace tz

template <>
struct std::hash<tz::RemoteSettings> {
  std::size_t operator()(const tz::RemoteSettings& settings) const noexcept;
};
