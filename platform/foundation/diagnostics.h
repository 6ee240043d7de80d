#pragma once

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

// Records a misuse on the process-wide channel (any thread). Outside tests
// (TEZMO_RUNNING_TESTS unset) the report is also written to stderr.
void reportMisuse(std::string_view domain, std::string_view message);

// The reports recorded since the last clear, oldest first.
std::vector<MisuseReport> recordedMisuse();
// Forgets the recorded reports.
void clearRecordedMisuse();

}  // namespace tz
