/*
 * Tests that GeminiConfiguration::load reads four values from a JSON file, lets non-empty
 * environment values replace them, and reports file problems in configFileProblem rather than
 * failing. A further test checks the wire text of the safety enums in both directions. The fixture
 * overrides the four variables to unset in SetUp and drops the overrides in TearDown. It gives
 * each test its own temporary folder named by the run's random seed and the test name.
 */
#include "services/gemini/gemini_configuration.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/process_info.h"
#include "services/gemini/safety_setting.h"

namespace tz {
namespace {

const char* kVariables[] = {"TEZMO_GEMINI_API_KEY", "TEZMO_VERTEX_PROJECT", "TEZMO_VERTEX_TOKEN",
                            "TEZMO_GEMINI_BASE_URL"};

class GeminiConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Overriding to nullopt hides any real process variable, so only file values or a test's own
    // overrides reach load.
    for (const char* name : kVariables) ProcessInfo::setEnvironmentOverride(name, std::nullopt);
    folder = std::filesystem::temp_directory_path() /
             ("gemini-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    for (const char* name : kVariables) ProcessInfo::removeEnvironmentOverride(name);
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path write(const std::string& text) {
    auto path = folder / "config.json";
    // The temporary stream closes at the end of the statement, so the file is complete before load
    // reads it.
    std::ofstream(path) << text;
    return path;
  }

  std::filesystem::path folder;
};

TEST_F(GeminiConfigurationTest, FileValuesAreUsedAndTheEnvironmentWins) {
  auto path = write(R"({"gemini_api_key":"file-key","vertex_project":"file-project",
                        "vertex_token":"file-token","gemini_base_url":"https://file.example"})");
  auto fromFile = GeminiConfiguration::load(path);
  EXPECT_EQ(fromFile.apiKey, "file-key");
  EXPECT_EQ(fromFile.vertexProject, "file-project");
  EXPECT_EQ(fromFile.vertexToken, "file-token");
  EXPECT_EQ(fromFile.baseURL, "https://file.example");
  EXPECT_TRUE(fromFile.configFileProblem.empty());

  ProcessInfo::setEnvironmentOverride("TEZMO_GEMINI_API_KEY", "env-key");
  // An empty override counts as unset, so the file's base URL stays.
  ProcessInfo::setEnvironmentOverride("TEZMO_GEMINI_BASE_URL", "");  // empty counts as unset
  auto mixed = GeminiConfiguration::load(path);
  EXPECT_EQ(mixed.apiKey, "env-key");
  EXPECT_EQ(mixed.vertexProject, "file-project");
  EXPECT_EQ(mixed.baseURL, "https://file.example");
}

// Outcomes checked per case: with no file, no problem is reported; with text that is not JSON, or
// an array instead of an object, a problem is reported; with a number where a string is expected,
// the key is empty and no problem is reported.
TEST_F(GeminiConfigurationTest, MissingOrBrokenFilesGiveEmptyValuesAndSayWhy) {
  struct Case {
    const char* name;
    std::optional<std::string> text;
    bool problem;
  } cases[] = {
      {"no file", std::nullopt, false},
      {"not JSON", "gemini_api_key=abc", true},
      {"an array", "[1,2]", true},
      {"wrong types", R"({"gemini_api_key":42})", false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // Removed first so a previous case's file cannot linger; the "no file" case then uses the path
    // without writing.
    std::filesystem::remove(folder / "config.json");
    auto path = testCase.text ? write(*testCase.text) : folder / "config.json";
    auto configuration = GeminiConfiguration::load(path);
    EXPECT_EQ(configuration.apiKey, "");
    // configFile holds the path that was tried even when the file is missing.
    EXPECT_EQ(configuration.configFile, path);
    EXPECT_EQ(!configuration.configFileProblem.empty(), testCase.problem);
  }
}

TEST(SafetySettingTest, EveryCategoryAndThresholdHasItsWireText) {
  const std::pair<HarmCategory, std::string> categories[] = {
      {HarmCategory::harassment, "HARM_CATEGORY_HARASSMENT"},
      {HarmCategory::hateSpeech, "HARM_CATEGORY_HATE_SPEECH"},
      {HarmCategory::sexuallyExplicit, "HARM_CATEGORY_SEXUALLY_EXPLICIT"},
      {HarmCategory::dangerousContent, "HARM_CATEGORY_DANGEROUS_CONTENT"},
  };
  for (const auto& [category, text] : categories) {
    EXPECT_EQ(rawValue(category), text);
    EXPECT_EQ(harmCategoryFromRawValue(text), category) << text;
  }
  const std::pair<HarmBlockThreshold, std::string> thresholds[] = {
      {HarmBlockThreshold::blockLowAndAbove, "BLOCK_LOW_AND_ABOVE"},
      {HarmBlockThreshold::blockMediumAndAbove, "BLOCK_MEDIUM_AND_ABOVE"},
      {HarmBlockThreshold::blockOnlyHigh, "BLOCK_ONLY_HIGH"},
      {HarmBlockThreshold::blockNone, "BLOCK_NONE"},
      {HarmBlockThreshold::off, "OFF"},
  };
  for (const auto& [threshold, text] : thresholds) {
    EXPECT_EQ(rawValue(threshold), text);
    EXPECT_EQ(harmBlockThresholdFromRawValue(text), threshold) << text;
  }
  // Lookup is exact: empty text, the wrong case, a bare prefix and a trailing space are all
  // rejected by both parsers.
  for (std::string_view text : {"", "off", "HARM_CATEGORY_", "BLOCK_NONE "}) {
    EXPECT_EQ(harmCategoryFromRawValue(text), std::nullopt) << text;
    EXPECT_EQ(harmBlockThresholdFromRawValue(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace tz
