/*
 * File helpers over FileManager, keyed by a URL's path. They remove an item or create a folder
 * only when needed, write data atomically after creating the parent folder (even over an existing
 * folder), overwrite in place, and prune a folder down to the names it should keep.
 */
#include "utils/core/file_helpers.h"

#include <cstdio>

#include "foundation/file_manager.h"
#include "foundation/uuid.h"

namespace tz {
namespace {

FileManager::Path pathOf(const URL& url) { return FileManager::Path(url.path()); }

}  // namespace

void removeItemIfExists(const URL& url) {
  const auto path = pathOf(url);
  // A missing path is a no-op.
  if (FileManager::fileExists(path)) FileManager::removeItem(path);
}

void createDirectoryIfNeeded(const URL& url) {
  const auto path = pathOf(url);
  // An existing path, file or folder, is left as it is.
  if (!FileManager::fileExists(path)) FileManager::createDirectory(path, true);
}

void writeAtomically(const Data& data, const URL& url) {
  const auto path = pathOf(url);
  // The parent is created first so that the write has somewhere to land.
  createDirectoryIfNeeded(url.deletingLastPathComponent());
  if (!FileManager::isDirectory(path)) {
    FileManager::writeAtomically(path, data);
    return;
  }
  // A folder cannot be renamed over; put the new file beside it first.
  auto staged = path;
  staged += ".";
  staged += UUID::random().uuidString();
  staged += ".tmp";
  FileManager::writeAtomically(staged, data);
  try {
    FileManager::removeItem(path);
    FileManager::moveItem(staged, path);
  } catch (...) {
    // If the removal or the move throws, the staged file is deleted and the error passes on.
    if (FileManager::fileExists(staged)) FileManager::removeItem(staged);
    throw;
  }
}

void overwrite(const Data& data, const URL& url) {
  // The old item is removed before the plain write, so between the two steps nothing is at the
  // path.
  removeItemIfExists(url);
  FileManager::write(pathOf(url), data);
}

void pruneDirectory(const URL& folder, const std::set<std::string>& keep) {
  const auto names = FileManager::contentsOfDirectory(pathOf(folder));
  for (const auto& name : names) {
    // Names are compared exactly. Each entry not listed is printed and then removed.
    if (keep.contains(name)) continue;
    std::printf("removing file: %s\n", name.c_str());
    std::fflush(stdout);
    FileManager::removeItem(pathOf(folder.appendingPathComponent(name)));
  }
}

}  // namespace tz
