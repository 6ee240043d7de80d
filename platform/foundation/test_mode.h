#pragma once

namespace tz {

// The one place that reads whether the process runs under tests. There are
// two questions, because they must answer differently while a test makes the
// process look like a normal launch (by hiding the variables through
// ProcessInfo's override layer):

// The platform's own switch: TEZMO_RUNNING_TESTS is exactly "1" in the real
// environment, as the test runner sets it. It chooses the main queue's
// virtual clock, keeps diagnostics off stderr and keeps URL opening in
// process. Read from the environment itself, so it holds for the whole run
// (also while statics are torn down) and a test that plays a launch keeps
// the machinery of a test.
bool runsUnderTestHarness();

// The app's question, what its launch code skips under tests: true when
// TEZMO_RUNNING_TESTS or XCTestConfigurationFilePath is set, whatever its
// value. Read through ProcessInfo on every call, so tests can hide both and
// run the launch path.
bool isRunningTests();

}  // namespace tz
