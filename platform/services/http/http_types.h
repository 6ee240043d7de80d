#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/error.h"

namespace tz {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive lookup of the first header with that name.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // Whole transfer, connection included.
  double timeoutSeconds = 60;
  // A longer answer fails with URLError::dataLengthExceedsMaximum.
  std::size_t maxResponseBytes = 8 * 1024 * 1024;
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    return findHeader(headers, name);
  }
};

// The response (any status) or the transport error (URLError domain).
using HttpResult = std::variant<HttpResponse, Error>;

}  // namespace tz
