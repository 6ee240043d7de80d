#include "foundation/secret_redaction.h"

#include <cctype>
#include <optional>

namespace tz {
namespace {

int lower(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Any character that is not a hex digit gives nullopt.
std::optional<int> hexValue(std::string_view digits) {
  int value = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value =
        value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : lower(c) - 'a' + 10);
  }
  return value;
}

// How many characters of `text` from `at` spell one character equal to
// `wanted` (ignoring case): the character itself, "%HH" or "\uHHHH"; 0 when
// none does.
std::size_t spelled(std::string_view text, std::size_t at, char wanted) {
  const int target = lower(static_cast<unsigned char>(wanted));
  const std::string_view rest = text.substr(at);
  if (rest.empty()) return 0;
  if (lower(static_cast<unsigned char>(rest[0])) == target) return 1;
  if (rest.size() >= 3 && rest[0] == '%') {
    // "%41" and "%61" both spell 'a' or 'A'; the escape's value is folded to lower case like a
    // literal character.
    if (auto value = hexValue(rest.substr(1, 2)); value && lower(*value) == target) return 3;
  }
  if (rest.size() >= 6 && rest[0] == '\\' && rest[1] == 'u') {
    if (auto value = hexValue(rest.substr(2, 4)); value && lower(*value) == target) return 6;
  }
  return 0;
}

// The length of the secret's appearance at `at`, or 0.
std::size_t matchAt(std::string_view text, std::size_t at, std::string_view secret) {
  std::size_t end = at;
  for (char c : secret) {
    std::size_t length = spelled(text, end, c);
    if (length == 0) return 0;
    end += length;
  }
  return end - at;
}

}  // namespace

std::string redactingSecrets(std::string_view text, const std::vector<std::string>& secrets) {
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t matched = 0;
    // The first secret in list order that matches at this position wins, even when a later one
    // would cover a longer span.
    for (const auto& secret : secrets) {
      if (secret.empty()) continue;
      matched = matchAt(text, at, secret);
      if (matched > 0) break;
    }
    if (matched > 0) {
      result += kRedactedMarker;
      at += matched;
    } else {
      result += text[at++];
    }
  }
  return result;
}

Error redactingSecrets(const Error& error, const std::vector<std::string>& secrets) {
  Error::UserInfo info;
  // Domain and code are copied; only the user-info values are redacted, never their keys.
  for (const auto& [key, value] : error.userInfo()) info[key] = redactingSecrets(value, secrets);
  return Error(error.domain(), error.code(), std::move(info));
}

}  // namespace tz
