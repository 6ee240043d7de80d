/*
 * Works out where the app keeps its data and cache folders. The order is a process-wide override
 * guarded by a mutex, then environment variables, then the user's home folder. An empty
 * environment variable counts as unset. Both roots follow the override and TEZMO_DATA_ROOT, with
 * the cache placed in a "cache" folder inside that root.
 */
#include "foundation/data_root.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>

#include "foundation/file_manager.h"
#include "foundation/process_info.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

std::mutex overrideMutex;
std::optional<fs::path> rootOverride;

std::optional<fs::path> nonEmptyEnvironment(const char* name) {
  auto value = ProcessInfo::environment(name);
  if (!value || value->empty()) return std::nullopt;
  return fs::path(*value);
}

fs::path homeFolder() {
  if (auto home = nonEmptyEnvironment("HOME")) return *home;
  // When HOME is unset or empty, the password entry for the real user id is used; if that has no
  // home either, the temporary folder is used.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return entry->pw_dir;
  }
  return FileManager::temporaryDirectory();
}

}  // namespace

std::optional<fs::path> dataRootOverride() {
  std::lock_guard lock(overrideMutex);
  // Returns a copy, so callers never hold the lock or a reference to the shared value.
  return rootOverride;
}

fs::path dataRoot() {
  if (auto root = dataRootOverride()) return *root;
  if (auto root = nonEmptyEnvironment("TEZMO_DATA_ROOT")) return *root;
  // Example: XDG_DATA_HOME=/data gives /data/tezmo.
  if (auto xdg = nonEmptyEnvironment("XDG_DATA_HOME")) return *xdg / "tezmo";
  return homeFolder() / ".local" / "share" / "tezmo";
}

fs::path cacheRoot() {
  if (auto root = dataRootOverride()) return *root / "cache";
  if (auto root = nonEmptyEnvironment("TEZMO_DATA_ROOT")) return *root / "cache";
  if (auto xdg = nonEmptyEnvironment("XDG_CACHE_HOME")) return *xdg / "tezmo";
  return homeFolder() / ".cache" / "tezmo";
}

void setDataRootOverride(std::optional<fs::path> path) {
  std::lock_guard lock(overrideMutex);
  rootOverride = std::move(path);
}

}  // namespace tz
