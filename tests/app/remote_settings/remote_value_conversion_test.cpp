/*
 * Checks jsonValueOfRemoteValue, which turns a remote value's text into JSON. Trimmed true or
 * false in any case becomes a boolean, a whole number an int64 or, past that range, a double, and
 * a finite decimal a double. Anything else stays as the untrimmed text, empty text gives nullopt,
 * and a supplied JSON form is returned unchanged.
 */
#include "app/remote_settings/remote_value_conversion.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(RemoteValueConversionTest, TextsBecomeBooleansNumbersOrStayText) {
  struct Case {
    std::string text;
    std::optional<Json> expected;
  } cases[] = {
      {" True ", Json(true)},
      {"FALSE", Json(false)},
      {"\ntrue\t", Json(true)},
      {"42", Json(42)},
      {"+7", Json(7)},
      {"-3", Json(-3)},
      {" 12 ", Json(12)},
      {"9223372036854775807", Json(std::int64_t{9223372036854775807})},
      {"9223372036854775808", Json(9223372036854775808.0)},  // past 64 bits: a double
      {"2.5", Json(2.5)},
      {"-1e3", Json(-1000.0)},
      {"2.5-flash", Json("2.5-flash")},
      {"gemini-2.5-flash", Json("gemini-2.5-flash")},
      {"  spaced text  ", Json("  spaced text  ")},
      {"+-1", Json("+-1")},
      {"nan", Json("nan")},
      {"inf", Json("inf")},
      {"1e999", Json("1e999")},
      {"", std::nullopt},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE("\"" + testCase.text + "\"");
    auto json = jsonValueOfRemoteValue({testCase.text, std::nullopt});
    ASSERT_EQ(json.has_value(), testCase.expected.has_value());
    if (json) {
      // The type is checked on its own because Json equality compares integer and floating numbers
      // by value, so 42 would equal 42.0.
      EXPECT_EQ(json->type(), testCase.expected->type());
      EXPECT_EQ(*json, *testCase.expected);
    }
  }
}

TEST(RemoteValueConversionTest, JsonFormIsUsedAsItIs) {
  // The JSON form wins over the text, so the string "true" inside it is not turned into a boolean.
  Json object = Json::parse(R"({"a":"true"})");
  EXPECT_EQ(jsonValueOfRemoteValue({R"({"a":"true"})", object}), object);
}

}  // namespace
}  // namespace tz
