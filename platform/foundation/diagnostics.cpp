/*
 * Collects misuse and failure reports on one process-wide channel under a mutex. Each report is
 * also written to stderr unless the process runs under a test harness. Misuse reports grow without
 * limit until cleared. Failures keep only the latest kKeptFailures. Readers get copies, so tests
 * can check and clear the channel between cases.
 */
#include "foundation/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "foundation/test_mode.h"

namespace tz {

namespace {

// Kept for the life of the process: reports may come from destructors that
// run while statics are torn down.
struct Channel {
  std::mutex mutex;
  std::vector<MisuseReport> misuse;
  std::deque<FailureReport> failures;
};

Channel& channel() {
  // Allocated and never deleted, so no destructor runs at exit and late reports still find a live
  // mutex.
  static auto* instance = new Channel;
  return *instance;
}

void printOutsideTests(const std::string& domain, const std::string& message) {
  // Called before the lock is taken, so writing to stderr never holds up other threads that
  // report.
  if (runsUnderTestHarness()) return;
  std::fprintf(stderr, "%s: %s\n", domain.c_str(), message.c_str());
}

}  // namespace

void reportMisuse(std::string_view domain, std::string_view message) {
  MisuseReport report{std::string(domain), std::string(message)};
  printOutsideTests(report.domain, report.message);
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  shared.misuse.push_back(std::move(report));
}

std::vector<MisuseReport> recordedMisuse() {
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  return shared.misuse;
}

void clearRecordedMisuse() {
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  shared.misuse.clear();
}

void reportFailure(std::string_view domain, std::string_view message) {
  FailureReport report{std::string(domain), std::string(message)};
  printOutsideTests(report.domain, report.message);
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  // At the limit the oldest report is dropped first: the 1001st report pushes out the first.
  if (shared.failures.size() == kKeptFailures) shared.failures.pop_front();
  shared.failures.push_back(std::move(report));
}

std::vector<FailureReport> recordedFailures() {
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  return {shared.failures.begin(), shared.failures.end()};
}

void clearRecordedFailures() {
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  shared.failures.clear();
}

void fatalFailure(std::string_view message) {
  std::fprintf(stderr, "Fatal error: %.*s\n", static_cast<int>(message.size()), message.data());
  // Flushed explicitly because abort() does not flush stdio buffers.
  std::fflush(stderr);
  std::abort();
}

}  // namespace tz
