#include "foundation/test_mode.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "foundation/process_info.h"

namespace tz {
namespace {

// Puts the real variable back whatever a case leaves behind.
class TestModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv(kVariable)) saved_ = value;
  }
  void TearDown() override {
    ProcessInfo::removeAllEnvironmentOverrides();
    if (saved_) {
      ::setenv(kVariable, saved_->c_str(), 1);
    } else {
      ::unsetenv(kVariable);
    }
  }
  static constexpr const char* kVariable = "TEZMO_RUNNING_TESTS";

 private:
  std::optional<std::string> saved_;
};

// The harness switch wants exactly "1" in the real environment; the app's
// question takes either variable with any value, as ProcessInfo sees it. A
// test that hides the variables to play a launch changes only the second.
TEST_F(TestModeTest, TheTwoQuestionsAndWhatEachReads) {
  struct Case {
    const char* name;
    const char* real;                        // TEZMO_RUNNING_TESTS, or unset
    bool hidden;                             // hidden through ProcessInfo
    std::optional<std::string> harnessFile;  // XCTestConfigurationFilePath
    bool underHarness;
    bool runningTests;
  };
  const Case cases[] = {
      {"set to 1", "1", false, std::nullopt, true, true},
      {"set to 0", "0", false, std::nullopt, false, true},
      {"set empty", "", false, std::nullopt, false, true},
      {"set to 1 with a space", "1 ", false, std::nullopt, false, true},
      {"unset", nullptr, false, std::nullopt, false, false},
      {"only the other variable", nullptr, false, "/path/to/config", false, true},
      {"hidden to play a launch", "1", true, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.real) {
      ::setenv(kVariable, c.real, 1);
    } else {
      ::unsetenv(kVariable);
    }
    ProcessInfo::removeAllEnvironmentOverrides();
    if (c.hidden) ProcessInfo::setEnvironmentOverride(kVariable, std::nullopt);
    ProcessInfo::setEnvironmentOverride("XCTestConfigurationFilePath", c.harnessFile);
    EXPECT_EQ(runsUnderTestHarness(), c.underHarness);
    EXPECT_EQ(isRunningTests(), c.runningTests);
  }
}

}  // namespace
}  // namespace tz
