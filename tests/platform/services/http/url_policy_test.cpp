#include "services/http/url_policy.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(UrlPolicyTest, OnlyHttpsOrPlainHttpToThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://generativelanguage.googleapis.com", true},
      {"https://example.com:8443/base/", true},
      {"http://127.0.0.1:8080", true},
      {"http://localhost/x", true},
      {"http://[::1]:9000", true},
      {"http://example.com", false},
      {"http://127.0.0.1.example.com", false},
      {"http://localhost.evil.org", false},
      {"https://user:secret@example.com", false},
      {"https://evil.org@example.com", false},
      {"ftp://example.com", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"example.com", false},
      {"", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(isSecureOrLoopbackURL(testCase.url), testCase.allowed) << testCase.url;
  }
}

}  // namespace
}  // namespace tz
