/*
 * Tests Language's parsing of underscore-separated identifiers and its writing them back, the
 * error reported for too many parts, English display names, the list of supported languages,
 * equality and hashing, and the JSON form. A ScopedRecordingTracker collects reported errors for
 * the block it lives in, so each test can check that parsing reported nothing or exactly one
 * error. Fields are code, then optional script, then optional region, and the cases pin down how
 * missing versus empty pieces map to nullopt versus empty strings.
 */
#include "app/model/language.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "foundation/error.h"
#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

TEST(LanguageTest, IdentifiersSplitAndJoinBack) {
  struct Case {
    const char* identifier;
    Language expected;
  };
  // Two parts are code and region with no script; three are code, script and region; an empty
  // piece stays an empty string instead of nullopt, so "_" gives an empty region.
  const Case cases[] = {
      {"en", {"en", std::nullopt, std::nullopt}},
      {"pt_BR", {"pt", std::nullopt, "BR"}},
      {"zh_Hans_CN", {"zh", "Hans", "CN"}},
      {"", {"", std::nullopt, std::nullopt}},
      {"_", {"", std::nullopt, ""}},
      {"a__c", {"a", "", "c"}},
      {"__", {"", "", ""}},
      {"en_", {"en", std::nullopt, ""}},
  };
  ScopedRecordingTracker tracker;
  for (const auto& c : cases) {
    Language language = Language::fromIdentifier(c.identifier);
    EXPECT_EQ(language, c.expected) << c.identifier;
    // Each case must give back exactly its input, including the empty pieces.
    EXPECT_EQ(language.identifier(), c.identifier);
  }
  // None of these identifiers has more than three parts, so nothing is reported.
  EXPECT_TRUE(tracker.errors().empty());
}

TEST(LanguageTest, MoreThanThreePartsReportAndGiveEnglish) {
  // Each has four parts: "___" is four empty pieces.
  for (const char* identifier : {"a_b_c_d", "___", "zh_Hans_CN_x"}) {
    ScopedRecordingTracker tracker;
    // The fallback for an invalid identifier is Language::enUS().
    EXPECT_EQ(Language::fromIdentifier(identifier), Language::enUS()) << identifier;
    auto errors = tracker.errors();
    ASSERT_EQ(errors.size(), 1u) << identifier;
    EXPECT_EQ(errors[0].code(), 1);
    // The domain is "[Assertion]: " followed by the message passed through capitalizedWords.
    EXPECT_EQ(errors[0].domain(),
              "[Assertion]: " +
                  capitalizedWords(std::string("invalid language identifier: ") + identifier));
    EXPECT_EQ(errors[0].userInfo().at("message"), errors[0].domain());  // no detail
  }
}

TEST(LanguageTest, EnglishNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US", "English"},
      {"zh_Hans_CN", "Chinese (Simplified)"},
      {"zh_Hant_CN", "Chinese (Traditional)"},
      {"pt_BR", "Portuguese"},
      {"bn_IN", "Bangla"},
      {"xx_YY", "xx"},           // unknown code: the code itself
      {"de_Zzzz_DE", "German"},  // unknown script: no parenthesis
      {"qq_Hans_CN", "qq (Simplified)"},
  };
  for (const auto& [identifier, name] : cases) {
    EXPECT_EQ(Language::fromIdentifier(identifier).englishName(), name) << identifier;
  }
}

TEST(LanguageTest, SupportedTargetsInTheirOrder) {
  auto languages = Language::supported();
  // 32 languages, with ar_SA first and vi_VN last; en_US sits at index 9.
  ASSERT_EQ(languages.size(), 32u);
  EXPECT_EQ(languages.front().identifier(), "ar_SA");
  EXPECT_EQ(languages[9], Language::enUS());
  EXPECT_EQ(languages.back().identifier(), "vi_VN");
  EXPECT_EQ(languages[3], (Language{"zh", "Hans", "CN"}));
  EXPECT_EQ(languages[4], (Language{"zh", "Hant", "CN"}));
  // Putting all of them in a hash set keeps 32, so no two are equal.
  std::unordered_set<Language> unique(languages.begin(), languages.end());
  EXPECT_EQ(unique.size(), 32u);
  for (const auto& language : languages) {
    // Every offered language has a real English name, not its code.
    EXPECT_NE(language.englishName(), language.code) << language.identifier();
  }
}

TEST(LanguageTest, EqualityAndHashCoverEveryField) {
  Language a{"zh", "Hans", "CN"};
  EXPECT_NE(a, (Language{"zh", std::nullopt, "CN"}));
  // The same value in the script slot versus the region slot must compare unequal and hash
  // differently.
  EXPECT_NE((Language{"zh", std::nullopt, "CN"}), (Language{"zh", "CN", std::nullopt}));
  EXPECT_NE(std::hash<Language>{}(Language{"zh", std::nullopt, "CN"}),
            std::hash<Language>{}(Language{"zh", "CN", std::nullopt}));
  // A language built field by field hashes the same as one parsed from its identifier.
  EXPECT_EQ(std::hash<Language>{}(a),
            std::hash<Language>{}(Language::fromIdentifier("zh_Hans_CN")));
}

TEST(LanguageTest, JsonForm) {
  // Absent optional fields are left out of the dumped object, not written as null.
  EXPECT_EQ(Json(Language{"en", std::nullopt, std::nullopt}).dump(), R"({"code":"en"})");
  Json full = Language{"zh", "Hans", "CN"};
  EXPECT_EQ(full, Json::parse(R"({"code":"zh","scriptCode":"Hans","regionCode":"CN"})"));
  EXPECT_EQ(full.get<Language>(), (Language{"zh", "Hans", "CN"}));
  // A null script reads as nullopt and the unknown key "x" is ignored.
  EXPECT_EQ(
      Json::parse(R"({"code":"pt","scriptCode":null,"regionCode":"BR","x":1})").get<Language>(),
      (Language{"pt", std::nullopt, "BR"}));
  // A missing code, a non-string code, a non-string region and a non-object each throw Error.
  for (const char* text : {R"({})", R"({"code":1})", R"({"code":"en","regionCode":5})", R"([])"}) {
    EXPECT_THROW(Json::parse(text).get<Language>(), Error) << text;
  }
}

}  // namespace
}  // namespace tz
