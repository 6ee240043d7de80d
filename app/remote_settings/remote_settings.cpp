/*
 * Decodes the remote settings document into RemoteSettings one key at a time. Each key runs in its
 * own try, so a bad value resets only its own field. Encoding writes the same keys back. Local
 * helpers handle whole numbers, model-name filtering and token clamping. The shared client is
 * built lazily from the defaults, and the hash covers every field that equality compares.
 */
#include "app/remote_settings/remote_settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "app/remote_settings/firebase_remote_service.h"
#include "foundation/raw_value_table.h"
#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

constexpr std::pair<RemoteSettings::Source, std::string_view> kSources[] = {
    {RemoteSettings::Source::remote, "remote"},
    {RemoteSettings::Source::local, "local"},
};

// A whole number as a JSON integer, or a float with a whole value in range.
std::optional<std::int64_t> wholeNumber(const Json& json) {
  // Signed integers pass straight through. Unsigned values go to the branch below, so a value
  // above the int64 maximum, such as 2^63, gives nullopt instead of wrapping.
  if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
  if (json.is_number_unsigned()) {
    auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
  }
  if (json.is_number_float()) {
    double value = json.get<double>();
    // A float counts only when it has no fraction and lies within ±9.2e18, which is inside the
    // int64 range, so the cast is defined. Example: 2048.0 gives 2048, and 2048.5 gives nothing.
    if (std::trunc(value) == value && value >= -9.2e18 && value <= 9.2e18) {
      return static_cast<std::int64_t>(value);
    }
  }
  return std::nullopt;
}

bool isPlainModelName(std::string_view name) {
  // The empty name is refused. The unsigned char parameter keeps isalnum defined for bytes above
  // 127.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
  });
}

// Runs `decode` on the value under `key` when there is one; any failure keeps
// the field as it is.
template <typename Decode>
void decodeKey(const Json& object, const char* key, Decode decode) {
  auto it = object.find(key);
  // An explicit null counts as a missing key.
  if (it == object.end() || it->is_null()) return;
  try {
    decode(*it);
  } catch (const std::exception&) {
  }
}

void decodeText(const Json& value, std::string& field) {
  if (value.is_string()) field = value.get<std::string>();
}

}  // namespace

std::string_view rawValue(RemoteSettings::Source source) { return rawValueIn(kSources, source); }

std::optional<RemoteSettings::Source> remoteSettingsSourceFromRawValue(std::string_view raw) {
  return caseIn(kSources, raw);
}

void from_json(const Json& json, RemoteSettings& settings) {
  if (!json.is_object()) throwJsonDecodingError("remote settings must be a JSON object");
  // Decoding starts from a fresh default value, not from the old contents of settings. Settings is
  // replaced only after every key has been tried, so a non-object input leaves it unchanged.
  RemoteSettings decoded;
  decodeKey(json, "source",
            [&](const Json& value) { decoded.source = decodeCaseIn(kSources, value, "source"); });
  decodeKey(json, "user_cohort", [&](const Json& value) { decodeText(value, decoded.userCohort); });
  decodeKey(json, "show_onboarding", [&](const Json& value) {
    // A non-Boolean value, such as the string "true", is ignored and the default stays.
    if (value.is_boolean()) decoded.showOnboarding = value.get<bool>();
  });
  decodeKey(json, "gemini_backend",
            [&](const Json& value) { decoded.geminiBackend = value.get<GeminiBackend>(); });
  decodeKey(json, "gemini_model", [&](const Json& value) {
    if (!value.is_string()) return;
    auto name = value.get<std::string>();
    // The name ends up in the request path; anything but a plain name is refused.
    if (isPlainModelName(name)) {
      decoded.geminiModel = std::move(name);
    } else {
      softAssertionFailure("invalid remote gemini model", name);
    }
  });
  decodeKey(json, "start_tab", [&](const Json& value) { decoded.startTab = value.get<HomeTab>(); });
  decodeKey(json, "start_theme",
            [&](const Json& value) { decoded.startTheme = value.get<Theme>(); });
  decodeKey(json, "chat_max_output_tokens", [&](const Json& value) {
    // Example: 100000 is clamped to 65536, and 0 or -5 become 1. A non-whole value such as 12.5
    // keeps the default of 2048.
    if (auto tokens = wholeNumber(value)) {
      decoded.chatMaxOutputTokens =
          std::clamp<std::int64_t>(*tokens, 1, RemoteSettings::kMaxChatOutputTokens);
    }
  });
  settings = std::move(decoded);
}

void to_json(Json& json, const RemoteSettings& settings) {
  json = Json{{"source", std::string(rawValue(settings.source))},
              {"user_cohort", settings.userCohort},
              {"show_onboarding", settings.showOnboarding},
              {"gemini_backend", settings.geminiBackend},
              {"gemini_model", settings.geminiModel},
              {"start_tab", settings.startTab},
              {"start_theme", settings.startTheme},
              {"chat_max_output_tokens", settings.chatMaxOutputTokens}};
}

const RemoteSettingsClient<RemoteSettings>& RemoteSettings::defaultClient() {
  // As a function-local static, the client is made once, on the first call, even when several
  // callers arrive at the same time.
  static const RemoteSettingsClient<RemoteSettings> client =
      RemoteSettingsClient<RemoteSettings>::firebase(RemoteSettings{});
  return client;
}

namespace AppLinks {

const URL& termsOfUse() {
  // Parsed on the first call; later calls return the same URL.
  static const URL link = *URL::parse("https://tezmo.app/tos/");
  return link;
}

const URL& privacyPolicy() {
  static const URL link = *URL::parse("https://tezmo.app/pp/");
  return link;
}

}  // namespace AppLinks
}  // namespace tz

std::size_t std::hash<tz::RemoteSettings>::operator()(
    const tz::RemoteSettings& settings) const noexcept {
  std::size_t seed = 0;
  // Each value is mixed into the seed along with shifted copies of it, so the result depends on
  // the order of the fields as well as their values.
  auto combine = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  // All eight fields compared by the defaulted operator== are combined, so equal settings hash
  // equal. Enums enter through their underlying value.
  combine(static_cast<std::size_t>(settings.source));
  combine(std::hash<std::string>{}(settings.userCohort));
  combine(std::hash<bool>{}(settings.showOnboarding));
  combine(static_cast<std::size_t>(settings.geminiBackend));
  combine(std::hash<std::string>{}(settings.geminiModel));
  combine(static_cast<std::size_t>(settings.startTab));
  combine(static_cast<std::size_t>(settings.startTheme));
  combine(std::hash<std::int64_t>{}(settings.chatMaxOutputTokens));
  return seed;
}
