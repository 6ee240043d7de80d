/*
 * Checks the JSON layer. A Sample model must round-trip through to_json and from_json, with dates
 * written as numbers and UUIDs as text. Values of the wrong shape must throw Errors in the
 * Foundation.JSON domain. The hostile_json samples must be either read back exactly or refused.
 * Nesting depth is counted up to kMaxJsonDepth+1, and parseJson refuses anything deeper than
 * kMaxJsonDepth.
 */
#include "foundation/json.h"

#include <gtest/gtest.h>

#include <functional>

#include "foundation/error.h"
#include "hostile_json.h"

namespace tz {
namespace {

// Holds one field of each encoded kind: UUID, Date, optional string and binary Data.
struct Sample {
  UUID id;
  Date modified;
  std::optional<std::string> preview;
  Data blob;
};

// The Json library finds these two functions by argument-dependent lookup, so both Json json =
// sample and get<Sample>() go through them.
void to_json(Json& json, const Sample& sample) {
  json = Json{{"id", sample.id},
              {"modified", sample.modified},
              {"preview", sample.preview},
              {"blob", dataToJson(sample.blob)}};
}

void from_json(const Json& json, Sample& sample) {
  sample.id = json.at("id").get<UUID>();
  sample.modified = json.at("modified").get<Date>();
  // value() gives the default nullopt when the key is absent; the round trip below expects a
  // stored null to read back as nullopt too.
  sample.preview = json.value("preview", std::optional<std::string>());
  sample.blob = dataFromJson(json.at("blob"));
}

TEST(JsonTest, ModelsCodeDatesAsSecondsSince2001AndIdsAsText) {
  const auto id = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  Sample sample{id, Date::fromReferenceDate(725846400.25), std::nullopt, Data{1, 2, 255}};
  Json json = sample;
  // Keys come out in sorted order, and an empty preview is written as null rather than left out.
  EXPECT_EQ(json.dump(), R"({"blob":"AQL/","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                         R"("modified":725846400.25,"preview":null})");
  Sample back = parseJson(json.dump()).get<Sample>();
  EXPECT_EQ(back.id, id);
  EXPECT_EQ(back.modified, sample.modified);
  EXPECT_EQ(back.preview, std::nullopt);
  EXPECT_EQ(back.blob, sample.blob);

  sample.preview = "hello";
  EXPECT_EQ(Json(sample).get<Sample>().preview, "hello");
  // Integral seconds and lower-case ids written by others read as well.
  EXPECT_EQ(Json(0).get<Date>(), Date());
  EXPECT_EQ(Json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f").get<UUID>(), id);
}

TEST(JsonTest, WrongShapesThrowTheDecodingError) {
  const std::vector<std::function<void()>> decoders = {
      [] { (void)Json("yesterday").get<Date>(); },  [] { (void)Json(12).get<UUID>(); },
      [] { (void)Json("not-a-uuid").get<UUID>(); }, [] { (void)dataFromJson(Json("***")); },
      [] { (void)dataFromJson(Json(3)); },          [] { (void)parseJson("{\"a\": "); },
      [] { (void)parseJson(Data{0xFF, 0xFE}); },
  };
  // The index in the failure message tells which decoder did not throw; each one must throw Error,
  // not a library exception.
  for (std::size_t i = 0; i < decoders.size(); ++i) {
    try {
      decoders[i]();
      ADD_FAILURE() << "decoder " << i << " did not throw";
    } catch (const Error& error) {
      EXPECT_EQ(error.domain(), "Foundation.JSON") << i;
    }
  }
}

TEST(JsonTest, HostileTextIsReadOrRefusedNeverCrashes) {
  for (const auto& value : testing::hostileJsonValues()) {
    SCOPED_TRACE(value.name);
    const std::string document = "{\"k\":" + value.json + "}";
    // Readable values must dump back to exactly the input text, not merely parse.
    if (value.readable) {
      Json json = parseJson(document);
      EXPECT_EQ(json["k"].dump(), value.json);
    } else {
      EXPECT_THROW((void)parseJson(document), Error);
      // parseJsonIfValid gives nullopt where parseJson throws.
      EXPECT_EQ(parseJsonIfValid(document), std::nullopt);
    }
  }
}

TEST(JsonTest, NestingIsCountedWithoutRecursionUpToTheLimit) {
  struct Case {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"1", 0},
      {"[1,{\"a\":[]}]", 3},
      {R"(["[[[{{", "\"[", {}])", 2},
      {testing::nestedArrays(kMaxJsonDepth), kMaxJsonDepth},
      {testing::nestedObjects(kMaxJsonDepth + 1), kMaxJsonDepth + 1},
      {testing::nestedArrays(1'000'000), kMaxJsonDepth + 1},  // counting stops there
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.text.substr(0, 40));
    // The raw-string case shows that brackets inside strings, escaped quotes included, are not
    // counted: the depth of 2 comes from the outer array and the {}.
    EXPECT_EQ(jsonNestingDepth(testCase.text), testCase.depth);
  }
  // The deepest accepted document and the first refused one.
  EXPECT_NO_THROW((void)parseJson(testing::nestedObjects(kMaxJsonDepth)));
  EXPECT_THROW((void)parseJson(testing::nestedObjects(kMaxJsonDepth + 1)), Error);
  EXPECT_THROW((void)parseJson(testing::nestedArrays(kMaxJsonDepth + 1)), Error);
}

TEST(JsonTest, JsonDataIsCompactText) {
  // jsonData writes compact text with no spaces, and parseJson accepts Data as well as text.
  EXPECT_EQ(stringFromData(jsonData(Json{{"a", 1}})), R"({"a":1})");
  EXPECT_EQ(parseJson(jsonData(Json{{"a", 1}})), (Json{{"a", 1}}));
}

}  // namespace
}  // namespace tz
