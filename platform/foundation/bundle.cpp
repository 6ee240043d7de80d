/*
 * Holds the program's information dictionary and resource folder, plus one process-wide main
 * bundle shared behind a mutex. main() builds the default bundle lazily on its first call, from
 * defaultInfoDictionary() and defaultResourcePath(). setMain replaces it; a null argument makes
 * the next main() build the default again. Dictionary lookups only read info_. pathForResource
 * joins a name onto the resource folder only after refusing empty names, absolute names and any
 * ".." part.
 */
#include "foundation/bundle.h"

#include <mutex>

#include "foundation/file_manager.h"
#include "foundation/process_info.h"

#ifndef TEZMO_SOURCE_RESOURCES_DIR
#define TEZMO_SOURCE_RESOURCES_DIR "resources"
#endif

namespace tz {
namespace fs = std::filesystem;

namespace {

// Guards mainBundle, so a main() and a setMain() on different threads cannot race the lazy
// creation.
std::mutex mainMutex;
std::shared_ptr<const Bundle> mainBundle;

}  // namespace

Bundle::Bundle(PropertyListDictionary infoDictionary, fs::path resourcePath)
    : info_(std::move(infoDictionary)), resourcePath_(std::move(resourcePath)) {}

std::shared_ptr<const Bundle> Bundle::main() {
  std::lock_guard lock(mainMutex);
  // Null before first use and again after setMain(nullptr); in both cases the default is built
  // here and kept for later calls.
  if (!mainBundle) {
    mainBundle = std::make_shared<const Bundle>(defaultInfoDictionary(), defaultResourcePath());
  }
  return mainBundle;
}

void Bundle::setMain(std::shared_ptr<const Bundle> bundle) {
  std::lock_guard lock(mainMutex);
  mainBundle = std::move(bundle);
}

PropertyListDictionary Bundle::defaultInfoDictionary() {
  return {
      {kNameKey, "Tezmo"},
      {kDisplayNameKey, "Tezmo"},
      {kShortVersionKey, "1.0"},
      {kVersionKey, "1"},
  };
}

fs::path Bundle::defaultResourcePath() {
  if (auto configured = ProcessInfo::environment("TEZMO_RESOURCES");
      configured && !configured->empty()) {
    return *configured;
  }
  std::error_code error;
  // /proc/self/exe is a link to the running executable; if it cannot be read, the install-relative
  // folder is skipped.
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = executable.parent_path() / ".." / "share" / "tezmo" / "resources";
    // For example, an executable at /usr/bin/tezmo gives /usr/bin/../share/tezmo/resources, which
    // is normalized to /usr/share/tezmo/resources.
    if (FileManager::isDirectory(installed)) return installed.lexically_normal();
  }
  return TEZMO_SOURCE_RESOURCES_DIR;
}

std::optional<PropertyListValue> Bundle::objectForInfoDictionaryKey(const std::string& key) const {
  if (auto it = info_.find(key); it != info_.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> Bundle::stringForInfoDictionaryKey(const std::string& key) const {
  auto value = objectForInfoDictionaryKey(key);
  if (!value) return std::nullopt;
  // A non-null pointer means the value holds text; a value of any other kind gives nullopt rather
  // than a conversion.
  if (const auto* text = value->get<std::string>()) return *text;
  return std::nullopt;
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name,
                                                const std::string& extension) const {
  const fs::path relative = extension.empty() ? fs::path(name) : fs::path(name + "." + extension);
  // An empty name would resolve to the folder itself. An absolute name such as "/etc/passwd" would
  // replace resourcePath_ when joined with operator/.
  if (name.empty() || relative.is_absolute()) return std::nullopt;
  // Checks each path component, so "x/../../y" is refused while a name that merely contains dots,
  // such as "a..b", passes.
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  fs::path full = resourcePath_ / relative;
  // fs::exists is also true for a folder, so a folder's name gives its path too.
  if (!FileManager::fileExists(full)) return std::nullopt;
  return full;
}

}  // namespace tz
