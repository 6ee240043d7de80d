#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tz {

// One report of a caller misusing the platform (a refused call, an
// unsatisfiable constraint): the area it happened in and what went wrong.
struct MisuseReport {
  std::string domain;
  std::string message;
  friend bool operator==(const MisuseReport&, const MisuseReport&) = default;
};

// One report of a failure the code met and carried on from (a file it could
// not read, work that threw, a frame it could not draw).
struct FailureReport {
  std::string domain;
  std::string message;
  friend bool operator==(const FailureReport&, const FailureReport&) = default;
};

// Records a misuse on the process-wide channel (any thread). Outside tests
// (see runsUnderTestHarness) the report is also written to stderr as
// "domain: message".
void reportMisuse(std::string_view domain, std::string_view message);

// The reports recorded since the last clear, oldest first.
std::vector<MisuseReport> recordedMisuse();
// Forgets the recorded reports.
void clearRecordedMisuse();

// Records a failure on the channel, with the same rule for stderr. Only the
// latest kKeptFailures are kept: a failure may repeat for as long as the
// program runs.
void reportFailure(std::string_view domain, std::string_view message);
inline constexpr std::size_t kKeptFailures = 1000;

std::vector<FailureReport> recordedFailures();
void clearRecordedFailures();

// Writes "Fatal error: message" to stderr, under tests too (nothing could
// read the channel afterwards), and aborts.
[[noreturn]] void fatalFailure(std::string_view message);

}  // namespace tz
