/*
 * Checks StringTables, which looks a key up in per-language JSON tables under a strings folder and
 * otherwise returns the given fallback. It also checks formatWithoutArguments, applied to whatever
 * lookup returns, and preferredLanguages, which builds the language list from the four locale
 * variable values.
 */
#include <gtest/gtest.h>

#include "app/resources/localized_string.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::TemporaryFolder;

class StringTablesTest : public ::testing::Test {
 protected:
  // The de table also holds a number, which is not a text. fr is unparseable. The General.json
  // placed directly under strings must never be read.
  void SetUp() override {
    folder.write("strings/de/General.json",
                 R"({"cancel": "Abbrechen", "percent": "100%% sicher", "format": "%@ und %d",
                     "number": 5})");
    folder.write("strings/de_AT/General.json", R"json({"cancel": "Abbrechen (AT)"})json");
    folder.write("strings/fr/General.json", "{not json");
    folder.write("strings/General.json", R"({"cancel": "outside"})");
  }
  TemporaryFolder folder;
};

TEST_F(StringTablesTest, LooksUpLanguagesInOrderThenFallsBackToEnglish) {
  struct Case {
    std::vector<std::string> languages;
    const char* table;
    const char* key;
    const char* expected;
  };
  // Languages are tried key by key, so a key missing from de_AT comes from de. Any failure,
  // including names that climb out with "..", returns the fallback.
  const Case cases[] = {
      {{"de_AT", "de"}, "General", "cancel", "Abbrechen (AT)"},
      {{"de_AT", "de"}, "General", "format", "%@ und %d"},  // from the next language
      {{"de"}, "General", "cancel", "Abbrechen"},
      {{"de"}, "General", "missing.key", "Fallback"},
      {{"de"}, "Project", "cancel", "Fallback"},  // no such table
      {{"de"}, "General", "number", "Fallback"},  // not a text
      {{"fr"}, "General", "cancel", "Fallback"},  // unreadable table
      {{"it"}, "General", "cancel", "Fallback"},  // no such language
      {{}, "General", "cancel", "Fallback"},
      {{".."}, "General", "cancel", "Fallback"},  // never leaves the strings folder
      {{"de"}, "../de/General", "cancel", "Fallback"},
  };
  for (const auto& c : cases) {
    StringTables tables(folder.path(), c.languages);
    EXPECT_EQ(tables.lookup(c.table, c.key, "Fallback"), c.expected) << c.table << " " << c.key;
  }
}

// Both found texts and the fallback are formatted. Only "%%" collapses; "%@", "%d" and "%s" stay
// as written.
TEST_F(StringTablesTest, TextsAreFormattedWithoutArguments) {
  StringTables tables(folder.path(), {"de"});
  EXPECT_EQ(tables.lookup("General", "percent", ""), "100% sicher");
  EXPECT_EQ(tables.lookup("General", "format", ""), "%@ und %d");
  EXPECT_EQ(tables.lookup("General", "missing", "50%% off %s"), "50% off %s");
}

TEST(FormatWithoutArgumentsTest, OnlyDoublePercentChanges) {
  // Pairs collapse from the left, so "%%%" becomes "%" followed by the lone "%", and a single
  // trailing "%" is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"%%", "%"},
      {"%%%", "%%"},
      {"%%%%", "%%"},
      {"%@", "%@"},
      {"%d %s %n", "%d %s %n"},
      {"100%", "100%"},
      {"a%%b%%c", "a%b%c"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(formatWithoutArguments(input), expected) << input;
  }
}

TEST(PreferredLanguagesTest, FromTheLocaleVariables) {
  using Values = std::vector<std::optional<std::string>>;
  struct Case {
    Values values;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    std::vector<std::string> expected;
  };
  // Codes are cut at '.' or '@', and a region code is followed by its bare language. C and POSIX
  // add nothing. Every variable contributes rather than the first one winning, while empty values,
  // repeats and entries with slashes or dots are dropped.
  const Case cases[] = {
      {{std::nullopt, std::nullopt, std::nullopt, "de_DE.UTF-8"}, {"de_DE", "de"}},
      {{std::nullopt, std::nullopt, std::nullopt, "C.UTF-8"}, {}},
      {{std::nullopt, std::nullopt, std::nullopt, "POSIX"}, {}},
      {{"pt_BR:fr", std::nullopt, std::nullopt, "en_US.UTF-8"},
       {"pt_BR", "pt", "fr", "en_US", "en"}},
      {{"", "it_IT@euro", "de_DE", std::nullopt}, {"it_IT", "it", "de_DE", "de"}},
      {{"de:de_DE", std::nullopt, std::nullopt, "de_DE"}, {"de", "de_DE"}},
      {{"../../etc:sv", std::nullopt, std::nullopt, "a/b"}, {"sv"}},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(preferredLanguages(c.values), c.expected);
  }
}

}  // namespace
}  // namespace tz
