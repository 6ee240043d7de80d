#pragma once

#include <cstdint>
#include <string>

#include "foundation/error.h"

namespace tz {

// Transport errors of the HTTP client. The codes follow the usual URL-loading
// numbering, so a cancelled transfer has the code -999 everywhere.
struct URLError {
  static constexpr const char* domain = "URLErrorDomain";
  // User-info key of the transport library's own detail text.
  static constexpr const char* detailKey = "detail";

  enum Code : std::int64_t {
    unknown = -1,
    cancelled = -999,
    badURL = -1000,
    timedOut = -1001,
    unsupportedURL = -1002,
    cannotFindHost = -1003,
    cannotConnectToHost = -1004,
    networkConnectionLost = -1005,
    badServerResponse = -1011,
    dataLengthExceedsMaximum = -1103,
    secureConnectionFailed = -1200,
    serverCertificateUntrusted = -1202,
  };

  static Error make(Code code, std::string detail = {});
  // The same with a description of its own (kinds of bad server responses).
  static Error make(Code code, std::string description, std::string detail);

  // Descriptions of bad server responses.
  static constexpr const char* kMalformedAnswer = "The server\u2019s answer is malformed.";
  static constexpr const char* kHeadersTooLarge = "The server\u2019s answer headers are too large.";
  static bool isCancellation(const Error& error) {
    return error.domain() == domain && error.code() == cancelled;
  }
};

}  // namespace tz
