/*
 * Tests the soft-assertion functions: softAssertionFailure, softAssert and softTry. They report an
 * Error to the process-wide errorTracker slot and then let execution continue; when the slot is
 * empty nothing is recorded. Each report has the domain "[Assertion]: " followed by the
 * capitalised message, code 1, and userInfo entries for the message, file and line. Most tests
 * install a ScopedRecordingTracker to collect these reports, and the last one swaps trackers while
 * several threads report at once.
 */
#include "utils/core/soft_assertion.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "utils/core/recording_error_tracker.h"

namespace tz {
namespace {

TEST(SoftAssertion, WithoutTrackerReturnsAndRecordsNothing) {
  auto recorder = std::make_shared<RecordingErrorTracker>();
  // The recorder is installed and cleared at once, so the failure below meets an empty slot and
  // must not reach it.
  errorTracker.set(recorder);
  errorTracker.set(nullptr);
  ASSERT_FALSE(errorTracker);
  softAssertionFailure("nothing listens");
  EXPECT_TRUE(recorder->errors().empty());
}

TEST(SoftAssertion, ErrorCarriesDomainCodeAndCallSite) {
  ScopedRecordingTracker tracker;
  // Takes the line of the next statement, so the default call-site argument is checked against
  // where the call really is.
  const auto line = std::source_location::current().line() + 1;
  softAssertionFailure("Failed to select tab at index");
  ASSERT_EQ(tracker.errors().size(), 1u);
  const Error error = tracker.errors()[0];
  EXPECT_EQ(error.domain(), "[Assertion]: Failed To Select Tab At Index");
  EXPECT_EQ(error.code(), 1);
  // With no detail given, "message" repeats the domain, and userInfo holds only the three keys.
  EXPECT_EQ(error.userInfo().size(), 3u);
  EXPECT_EQ(error.userInfo().at("message"), "[Assertion]: Failed To Select Tab At Index");
  EXPECT_EQ(error.userInfo().at("file"), __FILE__);
  EXPECT_EQ(error.userInfo().at("line"), std::to_string(line));
}

TEST(SoftAssertion, DetailGoesUnderMessageUnchanged) {
  ScopedRecordingTracker tracker;
  // The explicit detail, file and line are stored as given. Capitalisation changes only the
  // domain.
  softAssertionFailure("invalid clamp range", "`to` should be greater than `from`",
                       "/src/Some File.cpp", 42);
  ASSERT_EQ(tracker.errors().size(), 1u);
  const Error error = tracker.errors()[0];
  EXPECT_EQ(error.domain(), "[Assertion]: Invalid Clamp Range");
  EXPECT_EQ(error.userInfo().at("message"), "`to` should be greater than `from`");
  EXPECT_EQ(error.userInfo().at("file"), "/src/Some File.cpp");
  EXPECT_EQ(error.userInfo().at("line"), "42");
}

TEST(SoftAssertion, CapitalizesEveryWord) {
  struct Case {
    const char* message;
    const char* capitalized;
  };
  // Words are split on whitespace only, and the whitespace is kept exactly. Each word gets its
  // first letter in upper case and the rest in lower case, which is why "NAN" becomes "Nan" and
  // the path after "file:" is lowered. A word starting with a digit, like "3x", is unchanged, and
  // accented letters change case too.
  const Case cases[] = {
      {"invalid clamp range", "Invalid Clamp Range"},
      {"NAN path AREA", "Nan Path Area"},
      {"failed to decode at: file:///Data/Chat/A.json",
       "Failed To Decode At: File:///data/chat/a.json"},
      {"tab\tseparated\nlines\r\nend", "Tab\tSeparated\nLines\r\nEnd"},
      {"  leading  double", "  Leading  Double"},
      {"unknown press gesture state: 3x", "Unknown Press Gesture State: 3x"},
      {"ÉCOLE élève", "École Élève"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(capitalizedWords(c.message), c.capitalized) << c.message;
  }
}

TEST(SoftAssertion, TrueConditionEvaluatesNothing) {
  ScopedRecordingTracker tracker;
  int evaluations = 0;
  auto message = [&] {
    ++evaluations;
    return std::string("never");
  };
  // Both arguments are lazy. A true condition evaluates neither, and a false one evaluates each
  // exactly once, giving 2.
  softAssert(true, message, message);
  EXPECT_EQ(evaluations, 0);
  EXPECT_TRUE(tracker.errors().empty());

  softAssert(false, message, message);
  EXPECT_EQ(evaluations, 2);
  ASSERT_EQ(tracker.errors().size(), 1u);
  EXPECT_EQ(tracker.errors()[0].domain(), "[Assertion]: Never");
  EXPECT_EQ(tracker.errors()[0].userInfo().at("message"), "never");
}

TEST(SoftAssertion, LazyDetailGivingNothingFallsBackToDomain) {
  ScopedRecordingTracker tracker;
  // A detail function that returns nothing makes the message fall back to the domain text.
  softAssert(false, "no detail", [] { return std::optional<std::string>(); });
  ASSERT_EQ(tracker.errors().size(), 1u);
  EXPECT_EQ(tracker.errors()[0].userInfo().at("message"), "[Assertion]: No Detail");
}

TEST(SoftTry, ThrowingBodyIsReportedAndSwallowed) {
  ScopedRecordingTracker tracker;
  bool after = false;
  // Without a name, the domain reads "Error Caught". The message comes from the Error's
  // description, or from what() for a standard exception, and neither throw escapes.
  softTry([] { throw Error::described("test", 7, "The disk is full."); });
  softTry("failed to write", [] { throw std::runtime_error("plain failure"); });
  after = true;
  EXPECT_TRUE(after);
  ASSERT_EQ(tracker.errors().size(), 2u);
  EXPECT_EQ(tracker.errors()[0].domain(), "[Assertion]: Error Caught");
  EXPECT_EQ(tracker.errors()[0].userInfo().at("message"), "The disk is full.");
  EXPECT_EQ(tracker.errors()[1].domain(), "[Assertion]: Failed To Write");
  EXPECT_EQ(tracker.errors()[1].userInfo().at("message"), "plain failure");
}

TEST(SoftTry, AbsentMessageFromMakerReadsErrorCaught) {
  ScopedRecordingTracker tracker;
  // A message function that returns nothing also gives the "Error Caught" domain.
  softTry([] { return std::optional<std::string>(); }, [] { throw std::runtime_error("x"); });
  ASSERT_EQ(tracker.errors().size(), 1u);
  EXPECT_EQ(tracker.errors()[0].domain(), "[Assertion]: Error Caught");
}

TEST(SoftTry, NormalBodyReportsNothing) {
  ScopedRecordingTracker tracker;
  int runs = 0;
  softTry([&] { ++runs; });
  softTry("named", [&] { ++runs; });
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(tracker.errors().empty());
}

TEST(ErrorTrackerSlot, ReportsFromManyThreadsWhileTrackerIsSwapped) {
  auto first = std::make_shared<RecordingErrorTracker>();
  auto second = std::make_shared<RecordingErrorTracker>();
  errorTracker.set(first);
  // The swapper alternates between the two recorders 200 times while four reporters send 200
  // failures each.
  std::thread swapper([&] {
    for (int i = 0; i < 200; ++i) errorTracker.set(i % 2 ? first : second);
  });
  std::vector<std::thread> reporters;
  for (int t = 0; t < 4; ++t) {
    reporters.emplace_back([&] {
      for (int i = 0; i < 200; ++i) softAssertionFailure("concurrent");
    });
  }
  for (auto& r : reporters) r.join();
  swapper.join();
  errorTracker.set(nullptr);
  // Every report reached exactly one of the two trackers.
  EXPECT_EQ(first->errors().size() + second->errors().size(), 800u);
  for (const auto& e : first->errors()) EXPECT_EQ(e.domain(), "[Assertion]: Concurrent");
}

}  // namespace
}  // namespace tz
