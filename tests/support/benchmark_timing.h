#pragma once

// Wall-clock timing for the Release benchmarks.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

namespace tz::testing {

// How long `work` takes, in milliseconds.
template <typename F>
double millis(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  std::forward<F>(work)();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// How long one run of `work` takes in its own steady state: one untimed run,
// then `runs` back to back, averaged. A baseline timed this way between runs
// of the subject (alternated, so both see the same machine) is warm and not
// charged for the caches and heap the subject left behind: cmark-gfm's HTML,
// timed once right after a screen is drawn, takes up to 2.5 times as long.
template <typename F>
double steadyMillis(F&& work, int runs = 10) {
  work();
  return millis([&] {
           for (int i = 0; i < runs; ++i) work();
         }) /
         runs;
}

// The value `fraction` of the way from the smallest to the largest.
inline double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

// The middle value (the upper one of an even count).
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace tz::testing
