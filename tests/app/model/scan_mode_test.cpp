/*
 * Pins each ScanMode's position in the picker, its raw string, id, capture title and icon, and the
 * strict decoding from raw strings and JSON. The kRows table drives the per-case checks. Adding a
 * mode means adding a row in picker order; otherwise the size assertion fails first.
 */
#include "app/model/scan_mode.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "foundation/error.h"

namespace tz {
namespace {

struct ModeRow {
  ScanMode mode;
  const char* raw;
  const char* title;
};

// Rows are in the order ScanModes::allCases must list them, because the first test compares by
// index.
const ModeRow kRows[] = {
    {ScanMode::songSearch, "songSearch", "Find Song"},
    {ScanMode::homework, "homework", "Homework"},
    {ScanMode::translator, "translator", "Translate to"},
    {ScanMode::objectDetector, "objectDetector", "Identify Object"},
    {ScanMode::plantDetector, "plantDetector", "Identify Plant"},
    {ScanMode::animalDetector, "animalDetector", "Identify Animal"},
    {ScanMode::coinDetector, "coinDetector", "Identify Coin"},
};

TEST(ScanModeTest, AllCasesInPickerOrderWithRawValuesAndTitles) {
  ASSERT_EQ(ScanModes::allCases.size(), std::size(kRows));
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    SCOPED_TRACE(kRows[i].raw);
    EXPECT_EQ(ScanModes::allCases[i], kRows[i].mode);
    EXPECT_EQ(rawValue(kRows[i].mode), kRows[i].raw);
    // id and rawValue must agree, so stored ids and raw strings stay interchangeable.
    EXPECT_EQ(id(kRows[i].mode), kRows[i].raw);
    EXPECT_EQ(captureTitle(kRows[i].mode), kRows[i].title);
    EXPECT_EQ(scanModeFromRawValue(kRows[i].raw), kRows[i].mode);
  }
}

TEST(ScanModeTest, RawValuesAreComparedExactly) {
  // Changes of case, surrounding spaces, a different separator, a display title and a bare prefix
  // all decode to nothing, so matching is exact.
  for (const char* text : {"Homework", "HOMEWORK", " homework", "homework ", "song_search", "",
                           "Find Song", "animal"}) {
    EXPECT_EQ(scanModeFromRawValue(text), std::nullopt) << text;
  }
}

TEST(ScanModeTest, JsonIsTheRawString) {
  for (const auto& row : kRows) {
    Json json = row.mode;
    EXPECT_EQ(json, Json(row.raw));
    EXPECT_EQ(json.get<ScanMode>(), row.mode);
  }
  EXPECT_EQ(Json(ScanMode::plantDetector).dump(), "\"plantDetector\"");
}

TEST(ScanModeTest, DecodingAnythingElseFails) {
  // Only a JSON string holding an exact raw value decodes. Wrong-case or unknown strings, numbers,
  // null, objects and arrays throw Error instead of falling back to some default mode.
  for (const Json& json : {Json("Homework"), Json("chat"), Json(1), Json(nullptr),
                           Json::object({{"mode", "homework"}}), Json::array({"homework"})}) {
    EXPECT_THROW(json.get<ScanMode>(), Error) << json.dump();
  }
}

TEST(ScanModeTest, IconsAreAssetsExceptTheAnimalSymbol) {
  using Source = ScanModeIcon::Source;
  EXPECT_EQ(icon(ScanMode::songSearch), (ScanModeIcon{Source::asset, "scan-music-icon"}));
  EXPECT_EQ(icon(ScanMode::homework), (ScanModeIcon{Source::asset, "scan-math-icon"}));
  EXPECT_EQ(icon(ScanMode::translator), (ScanModeIcon{Source::asset, "scan-translate-icon"}));
  EXPECT_EQ(icon(ScanMode::objectDetector), (ScanModeIcon{Source::asset, "scan-stars-icon"}));
  EXPECT_EQ(icon(ScanMode::plantDetector), (ScanModeIcon{Source::asset, "scan-leaf-icon"}));
  // The one symbol icon also carries a point size and a weight, which the asset icons leave unset.
  EXPECT_EQ(icon(ScanMode::animalDetector),
            (ScanModeIcon{Source::symbol, "bird", 24, FontWeight::black}));
  EXPECT_EQ(icon(ScanMode::coinDetector), (ScanModeIcon{Source::asset, "scan-coin-icon"}));
}

TEST(ScanModeTest, HashesAreUsableInSets) {
  std::unordered_set<ScanMode> modes(ScanModes::allCases.begin(), ScanModes::allCases.end());
  // The set compiles only if std::hash<ScanMode> exists; seven entries show that every case stays
  // distinct.
  EXPECT_EQ(modes.size(), 7u);
  EXPECT_TRUE(modes.contains(ScanMode::coinDetector));
}

}  // namespace
}  // namespace tz
