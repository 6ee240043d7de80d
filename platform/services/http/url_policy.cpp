/*
 * Accepts https URLs with a host, and plain http only when the host is this machine.
 */
#include "services/http/url_policy.h"

#include "foundation/url.h"

namespace tz {

bool isSecureOrLoopbackURL(std::string_view text) {
  auto url = URL::parse(text);
  if (!url || url->host().empty() || !url->user().empty()) return false;
  // Any '@', even one in the path or query, refuses the URL, on top of the parser's own user
  // check.
  if (text.find('@') != std::string_view::npos) return false;
  if (url->scheme() == "https") return true;
  if (url->scheme() != "http") return false;
  const std::string& host = url->host();
  return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

}  // namespace tz
