/*
 * Builds the Files record that works on the local file system. Each field is a lambda that
 * resolves the target to a local path and calls FileManager. A write creates a missing parent
 * folder and then writes atomically. A removal counts an absent path, or one that vanishes
 * meanwhile, as done. moveAside renames the file to an unused sibling name stamped with the UTC
 * time.
 */
#include "app/files/files.h"

#include <cerrno>
#include <ctime>
#include <string>

#include "foundation/error.h"
#include "foundation/file_manager.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

std::string utcTimestamp() {
  const std::time_t now = std::time(nullptr);
  // gmtime_r makes the stamp UTC, so it does not depend on the device's time zone.
  std::tm parts{};
  ::gmtime_r(&now, &parts);
  char text[32];
  // A fixed-width form of 16 characters, well inside the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

fs::path unusedAsideName(const fs::path& file) {
  const std::string base = file.string() + Files::kAsideMarker + utcTimestamp();
  fs::path candidate = base;
  // The plain stamped name is tried first, then -2, -3 and so on until nothing exists there, so
  // two moves in the same second get distinct names.
  for (int n = 2; FileManager::fileExists(candidate); ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

}  // namespace

Files Files::live() {
  Files files;
  files.readData = [](const URLRepresantable& target) {
    return FileManager::readData(target.localPath());
  };
  files.writeData = [](const Data& data, const URLRepresantable& target) {
    const fs::path path = target.localPath();
    if (path.has_parent_path() && !FileManager::fileExists(path.parent_path())) {
      FileManager::createDirectory(path.parent_path());
    }
    FileManager::writeAtomically(path, data);
  };
  files.removeData = [](const URLRepresantable& target) {
    const fs::path path = target.localPath();
    std::error_code error;
    // symlink_status makes a dangling symlink count as present, so it is removed. A status error
    // counts as absent, and the call returns.
    if (!fs::exists(fs::symlink_status(path, error))) return;
    try {
      FileManager::removeItem(path);
    } catch (const Error& removeError) {
      if (removeError.code() != ENOENT) throw;  // gone meanwhile: done
    }
  };
  files.moveAside = [](const URLRepresantable& target) {
    const fs::path path = target.localPath();
    const fs::path aside = unusedAsideName(path);
    FileManager::moveItem(path, aside);
    return URL::fileURLWithPath(aside.string());
  };
  return files;
}

}  // namespace tz
