#include "foundation/secret_redaction.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

const std::string kKey = "AIzaSyA-b_C9";

TEST(SecretRedactionTest, EverySpellingOfTheSecretIsBlankedOut) {
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"key AIzaSyA-b_C9 echoed", "key [redacted] echoed"},
      {"aizasya-B_c9", "[redacted]"},
      {"AIZASYA-B_C9AIzaSyA-b_C9", "[redacted][redacted]"},
      {R"(\u0041\u0049zaSyA-b_C9)", "[redacted]"},
      {R"(\u0061IZASYA\u002Db\u005fc9.)", "[redacted]."},
      {"%41%49%7a%61SyA%2Db_C9&x=1", "[redacted]&x=1"},
      {"%41IzaSyA-b%5FC9", "[redacted]"},
      // Not the secret: a prefix, a broken escape, another character.
      {"AIzaSyA-b_C", "AIzaSyA-b_C"},
      {R"(\u00G1IzaSyA-b_C9)", R"(\u00G1IzaSyA-b_C9)"},
      {"AIzaSyA+b_C9", "AIzaSyA+b_C9"},
      {"", ""},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(redactingSecrets(testCase.text, {"", kKey}), testCase.expected) << testCase.text;
  }
}

TEST(SecretRedactionTest, ErrorTextsAreRedactedKeepingDomainAndCode) {
  Error error("Service", 403,
              {{Error::kLocalizedDescriptionKey, "denied for aizasya-b_c9"},
               {"message", "%41IzaSyA-b_C9"}});
  // Only the texts are rewritten: the description matches the key regardless of case, and the
  // message entry matches after its %XX escapes are decoded.
  Error clean = redactingSecrets(error, {kKey});
  EXPECT_EQ(clean.domain(), "Service");
  EXPECT_EQ(clean.code(), 403);
  EXPECT_EQ(clean.localizedDescription(), "denied for [redacted]");
  EXPECT_EQ(clean.userInfo().at("message"), "[redacted]");
}

}  // namespace
}  // namespace tz
