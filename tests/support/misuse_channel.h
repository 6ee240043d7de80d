#pragma once

#include <gtest/gtest.h>

#include "foundation/diagnostics.h"

namespace tz::testing {

// Succeeds when nothing was reported on the misuse channel; otherwise lists
// the reports.
inline ::testing::AssertionResult misuseChannelIsEmpty() {
  auto reports = recordedMisuse();
  if (reports.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << reports.size() << " misuse report(s):";
  for (const auto& report : reports) failure << "\n  " << report.domain << ": " << report.message;
  return failure;
}

// The reports of one domain, oldest first.
inline std::vector<MisuseReport> misuseReportsIn(std::string_view domain) {
  std::vector<MisuseReport> found;
  for (auto& report : recordedMisuse()) {
    if (report.domain == domain) found.push_back(std::move(report));
  }
  return found;
}

}  // namespace tz::testing
