#include "foundation/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tz {

namespace {

// Kept for the life of the process: reports may come from destructors that
// run while statics are torn down.
struct Channel {
  std::mutex mutex;
  std::vector<MisuseReport> reports;
};

Channel& channel() {
  static auto* instance = new Channel;
  return *instance;
}

// Read from the environment itself: the override layer may already be gone
// when a destructor reports at exit.
bool runningTests() {
  const char* value = std::getenv("TEZMO_RUNNING_TESTS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

void reportMisuse(std::string_view domain, std::string_view message) {
  MisuseReport report{std::string(domain), std::string(message)};
  if (!runningTests()) {
    std::fprintf(stderr, "%s: %s\n", report.domain.c_str(), report.message.c_str());
  }
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  shared.reports.push_back(std::move(report));
}

std::vector<MisuseReport> recordedMisuse() {
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  return shared.reports;
}

void clearRecordedMisuse() {
  auto& shared = channel();
  std::lock_guard lock(shared.mutex);
  shared.reports.clear();
}

}  // namespace tz
