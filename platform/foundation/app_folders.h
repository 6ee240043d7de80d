#pragma once

#include <filesystem>
#include <optional>

#include "foundation/file_descriptor.h"

namespace tz {

// The app's own folders (the data root and the cache root) are private and
// never followed through symbolic links. These helpers back FileManager.
namespace app_folders {

// A path inside one of the app's folders, split into that folder and the
// rest (never empty, never climbing out).
struct Inside {
  std::filesystem::path root;
  std::filesystem::path relative;
};

// Where `path` lies inside the data root or the cache root; nothing for a
// path elsewhere or for a root itself.
std::optional<Inside> locate(const std::filesystem::path& path);

// True when `path` is the data root or the cache root.
bool isRoot(const std::filesystem::path& path);

// Creates a root folder (0700) and its missing parents.
void createRoot(const std::filesystem::path& root);

// Opens the folder `relative` below `root` one component at a time, never
// following a symbolic link; with `create`, missing folders are made 0700.
// Throws tz::Error naming `subject` (ELOOP for a link, with a clear reason).
FileDescriptor openFolder(const std::filesystem::path& root, const std::filesystem::path& relative,
                          bool create, const std::filesystem::path& subject, const char* action);

}  // namespace app_folders
}  // namespace tz
