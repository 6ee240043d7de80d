/*
 * Tests the Environment flags and the Target bundle accessors. The flags are read from environment
 * variables that ProcessInfo lets a test override. The fixture clears every override in TearDown,
 * so each test sees the real environment plus only what it sets. Test-run detection, preview
 * detection and idiom names are driven through tables of variable values. The Target tests build
 * Bundle objects from dictionaries, and also swap the process-wide main bundle through
 * Bundle::setMain.
 */
#include "utils/core/environment.h"

#include <gtest/gtest.h>

#include "foundation/process_info.h"

namespace tz {
namespace {

class EnvironmentTest : public ::testing::Test {
 protected:
  // Overrides are process-wide. Clearing them here keeps one test's variables from changing the
  // answers of later tests.
  void TearDown() override { ProcessInfo::removeAllEnvironmentOverrides(); }
  static void set(const std::string& name, std::optional<std::string> value) {
    ProcessInfo::setEnvironmentOverride(name, std::move(value));
  }
};

TEST_F(EnvironmentTest, RunningTestsByEitherVariable) {
  struct Case {
    std::optional<std::string> harness;
    std::optional<std::string> ours;
    bool expected;
  };
  // Either variable being present is enough, even with an empty value. Only both being unset gives
  // false.
  const Case cases[] = {
      {std::nullopt, std::nullopt, false},
      {"", std::nullopt, true},
      {"/path/to/config", std::nullopt, true},
      {std::nullopt, "1", true},
      {std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    set("XCTestConfigurationFilePath", c.harness);
    set("TEZMO_RUNNING_TESTS", c.ours);
    EXPECT_EQ(Environment::isRunningTests(), c.expected)
        << c.harness.value_or("<none>") << " / " << c.ours.value_or("<none>");
  }
}

TEST_F(EnvironmentTest, PreviewOnlyForExactlyOne) {
  struct Case {
    std::optional<std::string> value;
    bool expected;
  };
  // Only the exact text "1" counts. Surrounding spaces, another word, or an empty value all give
  // false.
  const Case cases[] = {{std::nullopt, false}, {"1", true},   {"yes", false},
                        {" 1", false},         {"1 ", false}, {"", false}};
  for (const auto& c : cases) {
    set("XCODE_RUNNING_FOR_PREVIEWS", c.value);
    EXPECT_EQ(Environment::isPreview(), c.expected) << c.value.value_or("<none>");
  }
}

TEST_F(EnvironmentTest, IdiomNamesAndCachedAnswers) {
  // A missing name and an unrecognised name both fall back to phone.
  EXPECT_EQ(userInterfaceIdiomFromName(std::nullopt), UserInterfaceIdiom::phone);
  EXPECT_EQ(userInterfaceIdiomFromName("pad"), UserInterfaceIdiom::pad);
  EXPECT_EQ(userInterfaceIdiomFromName("mac"), UserInterfaceIdiom::mac);
  EXPECT_EQ(userInterfaceIdiomFromName("tv"), UserInterfaceIdiom::tv);
  EXPECT_EQ(userInterfaceIdiomFromName("unknown"), UserInterfaceIdiom::phone);

  set("TEZMO_DEVICE_IDIOM", std::nullopt);
  // These first reads fix isPhone and isPad for the rest of the process. An earlier test in the
  // same process could already have fixed them, which is why the later checks compare with these
  // values and not with literals.
  const bool phone = Environment::isPhone();
  const bool pad = Environment::isPad();
  EXPECT_TRUE(phone);
  EXPECT_FALSE(pad);
  // The first answer stays for the process.
  set("TEZMO_DEVICE_IDIOM", "pad");
  // deviceIdiom reflects the new override at once, while the two flags below keep their first
  // answers.
  EXPECT_EQ(Environment::deviceIdiom(), UserInterfaceIdiom::pad);
  EXPECT_EQ(Environment::isPhone(), phone);
  EXPECT_EQ(Environment::isPad(), pad);
}

TEST(Target, ReadsTextValuesWithFallbacks) {
  // The bundle's values come only from the dictionary. The path does not exist, so nothing can be
  // loaded from disk.
  const Bundle full({{"CFBundleName", "Tezmo"},
                     {"CFBundleDisplayName", "Tezmo AI"},
                     {"CFBundleShortVersionString", "2.3"},
                     {"CFBundleVersion", "41"}},
                    "/nonexistent");
  const Target target(full);
  EXPECT_EQ(target.name(), "Tezmo");
  EXPECT_EQ(target.displayName(), "Tezmo AI");
  EXPECT_EQ(target.version(), "2.3");
  EXPECT_EQ(target.build(), "41");

  const Bundle sparse({{"CFBundleName", "Named"}, {"CFBundleShortVersionString", 2.5}},
                      "/nonexistent");
  const Target fallback(sparse);
  // With no display name, displayName falls back to the bundle name.
  EXPECT_EQ(fallback.displayName(), "Named");
  EXPECT_EQ(fallback.version(), "");  // a number is not text
  EXPECT_EQ(fallback.build(), "");

  // With neither key present, both the name and the display name are empty strings.
  const Target empty(Bundle({}, "/nonexistent"));
  EXPECT_EQ(empty.name(), "");
  EXPECT_EQ(empty.displayName(), "");
}

TEST(Target, MainIsReadAfreshEveryTime) {
  Bundle::setMain(
      std::make_shared<Bundle>(PropertyListDictionary{{"CFBundleName", "First"}}, "/nonexistent"));
  EXPECT_EQ(Target::main().displayName(), "First");
  Bundle::setMain(
      std::make_shared<Bundle>(PropertyListDictionary{{"CFBundleName", "Second"}}, "/nonexistent"));
  EXPECT_EQ(Target::main().displayName(), "Second");
  // Clearing the main bundle brings back the default one, whose name reads "Tezmo". This also
  // leaves the process-wide main bundle as it was before the test.
  Bundle::setMain(nullptr);
  EXPECT_EQ(Target::main().displayName(), "Tezmo");
}

}  // namespace
}  // namespace tz
