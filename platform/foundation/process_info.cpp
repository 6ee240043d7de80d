/*
 * Keeps one process-wide table of environment overrides behind a mutex; environment consults it
 * before the real environment, and the set and remove calls edit it in place.
 */
#include "foundation/process_info.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace tz {
namespace {

struct Overrides {
  std::mutex mutex;
  std::map<std::string, std::optional<std::string>> values;
};

Overrides& overrides() {
  static Overrides instance;
  return instance;
}

}  // namespace

std::optional<std::string> ProcessInfo::environment(const std::string& name) {
  {
    auto& o = overrides();
    std::lock_guard lock(o.mutex);
    // A stored nullopt is returned as it stands, so it hides the real variable; the lock ends with
    // this block, before getenv runs.
    if (auto it = o.values.find(name); it != o.values.end()) return it->second;
  }
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

void ProcessInfo::setEnvironmentOverride(const std::string& name,
                                         std::optional<std::string> value) {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  o.values[name] = std::move(value);
}

void ProcessInfo::removeEnvironmentOverride(const std::string& name) {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  o.values.erase(name);
}

void ProcessInfo::removeAllEnvironmentOverrides() {
  auto& o = overrides();
  std::lock_guard lock(o.mutex);
  o.values.clear();
}

}  // namespace tz
