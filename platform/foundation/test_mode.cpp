/*
 * Answers the two questions about tests from environment variables: one reads the real environment
 * and wants exactly "1", the other only asks ProcessInfo whether either variable is present.
 */
#include "foundation/test_mode.h"

#include <cstdlib>
#include <cstring>

#include "foundation/process_info.h"

namespace tz {

namespace {

constexpr const char* kTestsVariable = "TEZMO_RUNNING_TESTS";
constexpr const char* kHarnessVariable = "XCTestConfigurationFilePath";

}  // namespace

bool runsUnderTestHarness() {
  const char* value = std::getenv(kTestsVariable);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

bool isRunningTests() {
  return ProcessInfo::environment(kHarnessVariable).has_value() ||
         ProcessInfo::environment(kTestsVariable).has_value();
}

}  // namespace tz
