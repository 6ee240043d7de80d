/*
 * Checks how RemoteSettings is read from JSON. An empty object gives the built-in defaults, each
 * known key is read on its own, and unknown keys are ignored. A value of the wrong type or an
 * unknown spelling falls back to that key's default without disturbing its neighbours. Output
 * tokens are clamped, unaccepted model names are replaced and reported through the error tracker,
 * and input that is not an object throws Error.
 */
#include "app/remote_settings/remote_settings.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

// Parses the text and converts it with get, so a parse failure or a throw from the RemoteSettings
// converter reaches the caller; the tests for inputs that are not objects rely on that.
RemoteSettings decode(const std::string& text) { return Json::parse(text).get<RemoteSettings>(); }

TEST(RemoteSettingsTest, DefaultsAreTheBuiltInValues) {
  RemoteSettings settings = decode("{}");
  // Comparing with a default-constructed value, then field by field, pins each default so that a
  // changed initialiser fails here.
  EXPECT_EQ(settings, RemoteSettings{});
  EXPECT_EQ(settings.source, RemoteSettings::Source::local);
  EXPECT_EQ(settings.userCohort, "none");
  EXPECT_TRUE(settings.showOnboarding);
  EXPECT_EQ(settings.geminiBackend, GeminiBackend::googleAI);
  EXPECT_EQ(settings.geminiModel, "gemini-2.5-flash");
  EXPECT_EQ(settings.startTab, HomeTab::scan);
  EXPECT_EQ(settings.startTheme, Theme::dark);
  EXPECT_EQ(settings.chatMaxOutputTokens, 2048);
}

TEST(RemoteSettingsTest, EveryKeyDecodesOnItsOwn) {
  // Each field gets a value other than its default, so a key that went unread would show as a
  // mismatch; unknown_key must be ignored rather than make the decode fail.
  RemoteSettings all = decode(R"({"source":"remote","user_cohort":"b","show_onboarding":false,
      "gemini_backend":"vertex_ai","gemini_model":"gemini-2.0-flash_001","start_tab":"chat",
      "start_theme":"light","chat_max_output_tokens":4096,"unknown_key":[1]})");
  RemoteSettings expected;
  expected.source = RemoteSettings::Source::remote;
  expected.userCohort = "b";
  expected.showOnboarding = false;
  expected.geminiBackend = GeminiBackend::vertexAI;
  expected.geminiModel = "gemini-2.0-flash_001";
  expected.startTab = HomeTab::chat;
  expected.startTheme = Theme::light;
  expected.chatMaxOutputTokens = 4096;
  EXPECT_EQ(all, expected);
  // The JSON form reads back to the same value.
  EXPECT_EQ(Json(all).get<RemoteSettings>(), all);
}

// Each case pairs a good user_cohort with one bad key; the bad key must keep its default and the
// good key must still be read.
TEST(RemoteSettingsTest, ABadValueKeepsOnlyItsOwnDefault) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"source", R"("elsewhere")"},
      {"source", "1"},
      {"user_cohort", "7"},
      {"show_onboarding", R"("false")"},
      {"show_onboarding", "0"},
      {"gemini_backend", R"("GOOGLE_AI")"},
      {"gemini_model", "null"},
      {"gemini_model", "true"},
      {"start_tab", R"("home")"},
      {"start_tab", R"(["chat"])"},
      {"start_theme", R"("Dark")"},
      {"chat_max_output_tokens", R"("4096")"},
      {"chat_max_output_tokens", "2.5"},
      {"chat_max_output_tokens", "true"},
      {"chat_max_output_tokens", "18446744073709551615"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(std::string(testCase.key) + " = " + testCase.value);
    // One good neighbour shows the bad key does not spoil the rest.
    RemoteSettings settings = decode(std::string(R"({"user_cohort":"kept",")") + testCase.key +
                                     "\":" + testCase.value + "}");
    RemoteSettings expected;
    // When the bad key is user_cohort itself, it is the later of two user_cohort keys and its bad
    // value wins over "kept", so that case expects the default "none".
    expected.userCohort = std::string(testCase.key) == "user_cohort" ? "none" : "kept";
    EXPECT_EQ(settings, expected);
  }
}

TEST(RemoteSettingsTest, MixedValuesAndInputsThatAreNotObjects) {
  auto cohort = decode(R"({"source":"remote","user_cohort":"group-a"})");
  EXPECT_EQ(cohort.source, RemoteSettings::Source::remote);
  EXPECT_EQ(cohort.userCohort, "group-a");
  auto vertex = decode(R"({"gemini_backend":"vertex_ai","gemini_model":null})");
  EXPECT_EQ(vertex.geminiBackend, GeminiBackend::vertexAI);
  EXPECT_EQ(vertex.geminiModel, "gemini-2.5-flash");
  EXPECT_THROW(decode("[1,2]"), Error);
  EXPECT_THROW(decode(R"("text")"), Error);
}

// Whole values are clamped to 1..65536: "0" and "-5" become 1, "65537" becomes 65536, and "4096.0"
// is accepted because it is whole, while "2.5" in the previous test falls back to the default.
TEST(RemoteSettingsTest, OutputTokensStayWithinTheServicesRange) {
  struct Case {
    const char* value;
    std::int64_t tokens;
  } cases[] = {{"1", 1},         {"0", 1},         {"-5", 1},
               {"65536", 65536}, {"65537", 65536}, {"100000000", 65536},
               {"4096.0", 4096}, {"512", 512}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.value);
    auto settings = decode(std::string(R"({"chat_max_output_tokens":)") + testCase.value + "}");
    EXPECT_EQ(settings.chatMaxOutputTokens, testCase.tokens);
  }
}

// Accepted names here use letters, digits, dots, dashes and underscores; an empty name, or one
// with a slash, question mark, equals sign, space or colon, becomes the default model and logs
// exactly one error with the given domain.
TEST(RemoteSettingsTest, ModelNamesThatAreNotPlainFallBackWithASoftAssertion) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {
      {"gemini-2.5-pro", true},   {"gemini_1.5.flash-002", true},
      {"../../v1/secret", false}, {"model?key=1", false},
      {"model name", false},      {"", false},
      {"gemini:generate", false}, {"gemini/2", false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ScopedRecordingTracker tracker;
    // Building the input with Json escapes the name, so every case reaches the model check as a
    // valid JSON string.
    auto settings = decode(Json{{"gemini_model", testCase.name}}.dump());
    EXPECT_EQ(settings.geminiModel, testCase.accepted ? testCase.name : "gemini-2.5-flash");
    auto errors = tracker.errors();
    ASSERT_EQ(errors.size(), testCase.accepted ? 0u : 1u);
    if (!testCase.accepted) {
      EXPECT_EQ(errors[0].domain(), "[Assertion]: Invalid Remote Gemini Model");
    }
  }
}

TEST(RemoteSettingsTest, EqualValuesHashAlike) {
  RemoteSettings a;
  RemoteSettings b;
  b.startTab = HomeTab::settings;
  // a and RemoteSettings{} are equal, so the set holds two entries only if equal values hash and
  // compare alike.
  std::unordered_set<RemoteSettings> set{a, b, RemoteSettings{}};
  EXPECT_EQ(set.size(), 2u);
}

// Raw values are the snake_case strings used in the JSON, and each FromRawValue lookup matches
// case and spelling exactly, giving nullopt otherwise.
TEST(RemoteSettingsTest, RawValuesOfTheEnumerations) {
  EXPECT_EQ(rawValue(GeminiBackend::googleAI), "google_ai");
  EXPECT_EQ(rawValue(GeminiBackend::vertexAI), "vertex_ai");
  EXPECT_EQ(geminiBackendFromRawValue("vertex_ai"), GeminiBackend::vertexAI);
  EXPECT_EQ(geminiBackendFromRawValue("vertexAI"), std::nullopt);
  for (auto tab : {HomeTab::chat, HomeTab::art, HomeTab::scan, HomeTab::settings}) {
    EXPECT_EQ(homeTabFromRawValue(rawValue(tab)), tab);
  }
  EXPECT_EQ(rawValue(HomeTab::art), "art");
  EXPECT_EQ(homeTabFromRawValue("Chat"), std::nullopt);
  EXPECT_EQ(remoteSettingsSourceFromRawValue("remote"), RemoteSettings::Source::remote);
  EXPECT_EQ(AppLinks::termsOfUse().absoluteString(), "https://tezmo.app/tos/");
  EXPECT_EQ(AppLinks::privacyPolicy().absoluteString(), "https://tezmo.app/pp/");
}

}  // namespace
}  // namespace tz
