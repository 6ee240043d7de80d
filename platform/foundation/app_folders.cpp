/*
 * Resolves paths against the app's data and cache roots and opens folders below them without
 * following symbolic links. locate and isRoot compare absolute, lexically normalized paths, so
 * they judge spelling and not the file system; openFolder walks the relative part with openat from
 * the root's descriptor, creating missing folders on request. Failures throw Error in
 * FileManager's domain with an errno code and a description naming the subject.
 */
#include "foundation/app_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/data_root.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"

namespace tz::app_folders {
namespace fs = std::filesystem;

namespace {

fs::path normalized(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  // If the absolute path cannot be formed, the path is normalized as given.
  if (error) absolute = path;
  fs::path result = absolute.lexically_normal();
  // "a/b/" and "a/b" name the same folder.
  if (!result.empty() && !result.has_filename()) result = result.parent_path();
  return result;
}

std::optional<fs::path> below(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_relative(root);
  // An empty or "." result means the root itself, which is not inside it; a leading ".." means
  // outside, e.g. /r/x against root /r/y gives ../x.
  if (relative.empty() || relative == ".") return std::nullopt;
  if (*relative.begin() == "..") return std::nullopt;
  return relative;
}

[[noreturn]] void fail(int code, const char* action, const fs::path& subject,
                       const std::string& reason) {
  Error::UserInfo info{
      {Error::kLocalizedDescriptionKey, std::string("Couldn\u2019t ") + action + " \u201c" +
                                            subject.string() + "\u201d: " + reason + "."},
      {"NSFilePath", subject.string()}};
  throw Error(FileManager::kErrorDomain, code, std::move(info));
}

}  // namespace

std::optional<Inside> locate(const fs::path& path) {
  const fs::path target = normalized(path);
  for (const fs::path& root : {normalized(dataRoot()), normalized(cacheRoot())}) {
    if (auto relative = below(root, target)) return Inside{root, *relative};
  }
  return std::nullopt;
}

bool isRoot(const fs::path& path) {
  const fs::path target = normalized(path);
  return target == normalized(dataRoot()) || target == normalized(cacheRoot());
}

namespace {

// A file stands where `root` or one of the folders above it should be: the
// reason names it, in plain words.
[[noreturn]] void failFileInTheWay(const fs::path& root) {
  fs::path reached;
  std::error_code error;
  // Walks down from the top, stopping at the first existing component that is not a folder; with
  // none found, `reached` ends equal to root.
  for (const fs::path& component : root) {
    reached /= component;
    if (fs::exists(reached, error) && !fs::is_directory(reached, error)) break;
  }
  fail(ENOTDIR, "create the folder", root,
       reached == root ? "a file of that name is already there"
                       : "\u201c" + reached.string() + "\u201d is a file, not a folder");
}

}  // namespace

void createRoot(const fs::path& root) {
  std::error_code error;
  // Errors are ignored here; a missing parent makes the mkdir below fail and report it.
  if (root.has_parent_path()) fs::create_directories(root.parent_path(), error);
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) {
    if (errno == ENOTDIR) failFileInTheWay(root);
    fail(errno, "create the folder", root, std::strerror(errno));
  }
  // EEXIST does not prove a folder is there, so a file of that name is caught here.
  if (!fs::is_directory(root)) failFileInTheWay(root);
}

FileDescriptor openFolder(const fs::path& root, const fs::path& relative, bool create,
                          const fs::path& subject, const char* action) {
  FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Only a missing root is created; any other open error is reported as it is.
  if (folder.get() < 0 && errno == ENOENT && create) {
    createRoot(root);
    folder = FileDescriptor(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (folder.get() < 0) fail(errno, action, subject, std::strerror(errno));
  fs::path reached = root;
  for (const fs::path& component : relative) {
    if (component.empty() || component == ".") continue;
    reached /= component;
    const char* name = component.c_str();
    int next = ::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      // EEXIST means the folder appeared meanwhile; the openat below then opens it.
      if (::mkdirat(folder.get(), name, 0700) != 0 && errno != EEXIST) {
        fail(errno, action, subject, std::strerror(errno));
      }
      next = ::openat(folder.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      // errno is saved because fstatat below may change it.
      const int code = errno;
      struct stat info {};
      if (::fstatat(folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
        fail(ELOOP, action, subject,
             "\u201c" + reached.string() +
                 "\u201d is a symbolic link, and links inside the app\u2019s folders are not "
                 "followed");
      }
      fail(code, action, subject, std::strerror(code));
    }
    // Each step opens the next component relative to the folder just opened, so the returned
    // descriptor is the deepest folder.
    folder = FileDescriptor(next);
  }
  return folder;
}

}  // namespace tz::app_folders
