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

// The domain of the window host's redraw check (on in test runs through
// TEZMO_REDRAW_CHECK=1): a frame that differs from the window drawn afresh.
inline constexpr const char* kRedrawCheckReports = "tz.render.redraw-check";

// Succeeds when nothing was reported in `domain`; otherwise lists its reports.
inline ::testing::AssertionResult noReportsIn(std::string_view domain) {
  const auto reports = misuseReportsIn(domain);
  if (reports.empty()) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure()
                 << reports.size() << " report(s) in " << domain << ":";
  for (const auto& report : reports) failure << "\n  " << report.message;
  return failure;
}

}  // namespace tz::testing
