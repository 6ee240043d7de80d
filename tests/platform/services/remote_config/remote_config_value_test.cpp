#include "services/remote_config/remote_config_value.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(RemoteConfigValueTest, TextAndJsonFormsOfDocumentValues) {
  struct Case {
    const char* document;
    std::string text;
    std::optional<Json> json;
  } cases[] = {
      {R"("gemini-2.5-flash")", "gemini-2.5-flash", std::nullopt},
      {R"(" True ")", " True ", std::nullopt},
      {R"("42")", "42", std::nullopt},
      {"42", "42", std::nullopt},
      {"2.5", "2.5", std::nullopt},
      {"true", "true", std::nullopt},
      {"null", "", std::nullopt},
      {R"("")", "", std::nullopt},
      {R"({"a":[1,2]})", R"({"a":[1,2]})", Json::parse(R"({"a":[1,2]})")},
      {R"("{\"a\":1}")", R"({"a":1})", Json::parse(R"({"a":1})")},
      {R"("[1, 2]")", "[1, 2]", Json::parse("[1,2]")},
      {R"("{not json")", "{not json", std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.document);
    auto value = RemoteConfigValue::fromDocumentValue(Json::parse(testCase.document));
    EXPECT_EQ(value.stringValue, testCase.text);
    EXPECT_EQ(value.jsonValue, testCase.json);
  }
}

}  // namespace
}  // namespace tz
