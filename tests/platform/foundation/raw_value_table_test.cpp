/*
 * Checks the raw-value table helpers on a Fruit enum, using one C array table and one std::array
 * table. rawValueIn maps a case to its text, or to empty text when the case has no row. caseIn
 * maps exact text back to a case, or gives nullopt. decodeCaseIn reads a JSON string and otherwise
 * throws an Error that names the field.
 */
#include "foundation/raw_value_table.h"

#include <gtest/gtest.h>

#include <array>

#include "foundation/error.h"

namespace tz {
namespace {

enum class Fruit { apple, pear, plum, quince };

// `quince` has no row: a table may leave a case out.
constexpr std::pair<Fruit, std::string_view> kFruits[] = {
    {Fruit::apple, "apple"},
    {Fruit::pear, "pear"},
    {Fruit::plum, "plum-tree"},
};

// This table lists its rows in another order and with other text than kFruits, so each table is
// shown to be read on its own.
constexpr std::array<std::pair<Fruit, std::string_view>, 2> kArrayFruits{{
    {Fruit::pear, "PEAR"},
    {Fruit::apple, "APPLE"},
}};

TEST(RawValueTableTest, EveryRowReadsBothWaysInArraysAndStdArrays) {
  for (const auto& [fruit, text] : kFruits) {
    EXPECT_EQ(rawValueIn(kFruits, fruit), text);
    EXPECT_EQ(caseIn(kFruits, text), fruit);
  }
  for (const auto& [fruit, text] : kArrayFruits) {
    EXPECT_EQ(rawValueIn(kArrayFruits, fruit), text);
    EXPECT_EQ(caseIn(kArrayFruits, text), fruit);
  }
  // A case with no row gives empty text, not an error.
  EXPECT_EQ(rawValueIn(kFruits, Fruit::quince), "");
  EXPECT_EQ(rawValueIn(kArrayFruits, Fruit::plum), "");
}

TEST(RawValueTableTest, OnlyTheExactTextNamesACase) {
  // Matching is exact: a different letter case, added spaces, or a case name such as "plum" whose
  // row text differs all fail.
  for (std::string_view raw : {"", "Apple", "APPLE", "plum", "plum-tree ", " pear", "quince"}) {
    EXPECT_EQ(caseIn(kFruits, raw), std::nullopt) << raw;
  }
  EXPECT_EQ(caseIn(kArrayFruits, "apple"), std::nullopt);
}

TEST(RawValueTableTest, DecodingTakesOnlyAStringOfTheTable) {
  EXPECT_EQ(decodeCaseIn(kFruits, Json("plum-tree"), "fruit"), Fruit::plum);
  for (const Json& json : {Json("plum"), Json(3), Json(nullptr), Json::array({"apple"}),
                           Json::object({{"apple", "apple"}})}) {
    EXPECT_THROW(decodeCaseIn(kFruits, json, "fruit"), Error) << json.dump();
  }
  try {
    decodeCaseIn(kFruits, Json(1), "fruit");
    FAIL() << "a number decoded";
  } catch (const Error& error) {
    EXPECT_NE(error.localizedDescription().find("fruit must be a string"), std::string::npos)
        << error.localizedDescription();
  }
  try {
    decodeCaseIn(kFruits, Json("fig"), "fruit");
    FAIL() << "an unknown text decoded";
  } catch (const Error& error) {
    EXPECT_NE(error.localizedDescription().find("unknown fruit"), std::string::npos)
        << error.localizedDescription();
  }
}

}  // namespace
}  // namespace tz
