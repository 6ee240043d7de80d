/*
 * Maps each Directory to its stored name and to a folder on disk, and codes it as JSON through
 * that name. One name table serves both directions. rootPath resolves folders anew on each call,
 * creating the app-group and temporary folders when needed.
 */
#include "app/files/directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "foundation/bundle.h"
#include "foundation/data_root.h"
#include "foundation/diagnostics.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "foundation/raw_value_table.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

// The one table of names, read by rawValue and by directoryFromRawValue. A new case needs one row
// here.
constexpr std::pair<Directory, std::string_view> kDirectories[] = {
    {Directory::bundle, "bundle"},       {Directory::caches, "caches"},
    {Directory::documents, "documents"}, {Directory::temporary, "temporary"},
    {Directory::appGroup, "appGroup"},
};

// Creates the folder when missing; a failure shows later, when a file in it
// is used, with the error of that operation.
void ensureFolder(const fs::path& folder) {
  // Only tz::Error is caught; any other exception still propagates.
  try {
    FileManager::createDirectory(folder);
  } catch (const Error&) {
  }
}

// A folder of this user's own in the shared temporary folder: reused when it
// is a real folder owned by the user, else a fresh unique one for the process.
fs::path privateTemporaryFolder() {
  static std::mutex mutex;
  static std::optional<fs::path> fallback;
  const fs::path base = FileManager::temporaryDirectory();
  // The name carries the numeric user id, so users on one machine get distinct folders. The mkdir
  // result is ignored because the lstat below decides.
  const fs::path folder = base / ("tezmo-" + std::to_string(::getuid()));
  ::mkdir(folder.c_str(), 0700);
  struct stat info {};
  // lstat does not follow links, so a symbolic link under this name fails the directory check and
  // leads to the fallback.
  if (::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) {
    // Clears any group or other permission bits, leaving only the owner's.
    if ((info.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    return folder;
  }
  std::lock_guard lock(mutex);
  // The fallback is made at most once per process, under the mutex, and later calls return that
  // same folder. If mkdtemp fails, the per-user path is returned as is.
  if (!fallback) {
    std::string pattern = (base / "tezmo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) fallback = fs::path(pattern);
  }
  return fallback ? *fallback : folder;
}

}  // namespace

std::string_view rawValue(Directory directory) { return rawValueIn(kDirectories, directory); }

std::optional<Directory> directoryFromRawValue(std::string_view raw) {
  return caseIn(kDirectories, raw);
}

fs::path rootPath(Directory directory) {
  switch (directory) {
    case Directory::bundle: {
      fs::path resources = Bundle::main()->resourcePath();
      if (resources.empty()) {
        fatalFailure("bundle resource path is invalid");
      }
      return resources;
    }
    case Directory::caches:
      return cacheRoot();
    case Directory::documents:
      return dataRoot() / "documents";
    case Directory::temporary: {
      // With a data root override, the temporary folder lives under that root instead of the
      // system's temporary folder.
      if (auto root = dataRootOverride()) {
        ensureFolder(*root / "tmp");
        return *root / "tmp";
      }
      return privateTemporaryFolder();
    }
    case Directory::appGroup: {
      fs::path folder = dataRoot() / "app-group";
      ensureFolder(folder);
      return folder;
    }
  }
  // Reached only for a value outside the enum's cases, since each case returns.
  return dataRoot();
}

void to_json(Json& json, const Directory& directory) { json = std::string(rawValue(directory)); }

void from_json(const Json& json, Directory& directory) {
  if (!json.is_string()) throwJsonDecodingError("Expected a directory name.");
  auto parsed = directoryFromRawValue(json.get_ref<const std::string&>());
  if (!parsed) {
    throwJsonDecodingError("Cannot initialize Directory from invalid String value " +
                           json.get<std::string>() + ".");
  }
  directory = *parsed;
}

}  // namespace tz
