/*
 * Builds URLError-domain errors whose user info holds a readable description and, when given, the
 * transport library's detail text; the two-argument make takes the description from a fixed table
 * keyed by code.
 */
#include "services/http/url_error.h"

namespace tz {
namespace {

const char* describe(URLError::Code code) {
  switch (code) {
    case URLError::cancelled:
      return "The request was cancelled.";
    case URLError::badURL:
      return "The URL is not valid.";
    case URLError::timedOut:
      return "The request timed out.";
    case URLError::unsupportedURL:
      return "The URL's scheme is not supported.";
    case URLError::cannotFindHost:
      return "A server with the specified hostname could not be found.";
    case URLError::cannotConnectToHost:
      return "Could not connect to the server.";
    case URLError::networkConnectionLost:
      return "The network connection was lost.";
    case URLError::badServerResponse:
      // Shares the constant that callers pass to the three-argument make, so a plain
      // badServerResponse reads the same as an explicit malformed-answer one.
      return URLError::kMalformedAnswer;
    case URLError::dataLengthExceedsMaximum:
      return "The answer is larger than allowed.";
    case URLError::secureConnectionFailed:
      return "A secure connection to the server could not be made.";
    case URLError::serverCertificateUntrusted:
      return "The certificate of the server is not valid.";
    case URLError::unknown:
      break;
  }
  // Reached for unknown and for any value outside the listed codes.
  return "An unknown network error occurred.";
}

}  // namespace

Error URLError::make(Code code, std::string detail) {
  return make(code, describe(code), std::move(detail));
}

Error URLError::make(Code code, std::string description, std::string detail) {
  Error::UserInfo info{{Error::kLocalizedDescriptionKey, std::move(description)}};
  // An empty detail adds no detail key at all.
  if (!detail.empty()) info[detailKey] = std::move(detail);
  return Error(domain, code, std::move(info));
}

}  // namespace tz
