/*
 * Reads, writes, moves, removes and lists files, throwing Error with the errno as code and the
 * path in the user info. Paths inside the app's folders, found by app_folders::locate, go through
 * placeOf: it opens the parent folder without following links. Files there are opened with
 * O_NOFOLLOW and given mode 0600; other paths use ordinary calls. writeAtomically writes a
 * temporary file beside the target, syncs it and renames it over the target, so a reader sees
 * either the old content or the new content in full.
 */
#include "foundation/file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include "foundation/app_folders.h"
#include "foundation/error.h"
#include "foundation/file_descriptor.h"
#include "foundation/process_info.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

// Builds the message "Couldn't <action> "<path>": <reason>." and throws an Error in FileManager's
// domain, with the path under "NSFilePath".
[[noreturn]] void fail(int code, const std::string& action, const fs::path& path,
                       const std::string& reason) {
  Error::UserInfo info{
      {Error::kLocalizedDescriptionKey,
       "Couldn\u2019t " + action + " \u201c" + path.string() + "\u201d: " + reason + "."},
      {"NSFilePath", path.string()}};
  throw Error(FileManager::kErrorDomain, code, std::move(info));
}

[[noreturn]] void failErrno(int code, const std::string& action, const fs::path& path) {
  fail(code, action, path, std::strerror(code));
}

// Writes everything, retrying short writes and interruptions; returns errno
// or 0.
int writeAll(int fd, const Data& data) {
  std::size_t written = 0;
  // write may take fewer bytes than asked; the loop moves written forward until all of data is in.
  while (written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// The folder a file lives in, opened, and the file's name in it. Inside the
// app's folders the way there is walked without following links.
struct Place {
  FileDescriptor folder;
  std::string name;
  bool isPrivate;
};

Place placeOf(const fs::path& path, const char* action) {
  // A path ending in a separator, such as "a/b/", has an empty filename and so names no file.
  if (path.filename().empty()) fail(EINVAL, action, path, "The path names no file");
  if (auto inside = app_folders::locate(path)) {
    // openFolder walks the parent of relative from the app root without following links; isPrivate
    // marks the file for mode 0600.
    return Place{
        app_folders::openFolder(inside->root, inside->relative.parent_path(), false, path, action),
        inside->relative.filename().string(), true};
  }
  // A bare name such as "notes.txt" has an empty parent, so the current folder is opened.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) failErrno(errno, action, path);
  return Place{std::move(fd), path.filename().string(), false};
}

[[noreturn]] void failLink(const char* action, const fs::path& path) {
  fail(ELOOP, action, path,
       "it is a symbolic link, and links inside the app\u2019s folders are not followed");
}

// Opens `place` with `flags` (O_NOFOLLOW added); a link in the app's folders
// gets a clear error.
FileDescriptor openIn(const Place& place, int flags, mode_t mode, const char* action,
                      const fs::path& path) {
  FileDescriptor fd(
      ::openat(place.folder.get(), place.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  if (fd.get() < 0) {
    // With O_NOFOLLOW, ELOOP means the last component is a link, and the error message says so.
    if (errno == ELOOP) failLink(action, path);
    failErrno(errno, action, path);
  }
  // Runs whenever O_CREAT is passed, so an existing private file is also set back to 0600,
  // whatever the umask or its old mode.
  if (place.isPrivate && (flags & O_CREAT) && ::fchmod(fd.get(), 0600) != 0) {
    failErrno(errno, action, path);
  }
  return fd;
}

std::string randomSuffix() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  // sizeof counts the terminating NUL, so the last valid index is sizeof - 2, which is 61 for the
  // 62 letters.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(6, 'x');
  for (char& c : suffix) c = kLetters[pick(generator)];
  return suffix;
}

// A new temporary file beside the target: ".<name>.tmp-XXXXXX".
std::pair<FileDescriptor, std::string> createTemporary(const Place& place, mode_t mode,
                                                       const fs::path& path) {
  // O_EXCL refuses a name already taken. A clash retries with a new suffix, up to 100 times; any
  // other errno fails at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Example: the target "a.json" gets a name like ".a.json.tmp-Q3x9Lb", the shape
    // isInterruptedWriteName recognises.
    std::string name = "." + place.name + ".tmp-" + randomSuffix();
    int fd = ::openat(place.folder.get(), name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return {FileDescriptor(fd), std::move(name)};
    if (errno != EEXIST) failErrno(errno, "write the file", path);
  }
  failErrno(EEXIST, "write the file", path);
}

}  // namespace

bool FileManager::fileExists(const Path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

bool FileManager::isDirectory(const Path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::optional<Data> FileManager::contents(const Path& path) {
  try {
    // An Error from readData becomes nullopt; other exceptions pass through.
    return readData(path);
  } catch (const Error&) {
    return std::nullopt;
  }
}

Data FileManager::readData(const Path& path) {
  FileDescriptor fd(-1);
  // Outside the app's folders the path is opened the ordinary way, links included.
  if (app_folders::locate(path)) {
    fd = openIn(placeOf(path, "read the file"), O_RDONLY, 0, "read the file", path);
  } else {
    fd = FileDescriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  }
  if (fd.get() < 0) failErrno(errno, "read the file", path);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) failErrno(errno, "read the file", path);
  // Opening a folder read-only succeeds, so a folder is caught here and reported as EISDIR.
  if (S_ISDIR(info.st_mode)) failErrno(EISDIR, "read the file", path);
  Data data;
  // st_size only sets the reserve; reading continues until read returns 0, so a file whose size
  // reads as 0, or that grows, is still read whole.
  data.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
  std::uint8_t buffer[64 * 1024];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      failErrno(errno, "read the file", path);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  return data;
}

void FileManager::writeAtomically(const Path& path, const Data& data) {
  const char* action = "write the file";
  const Place place = placeOf(path, action);
  std::optional<mode_t> keptMode;
  struct stat existing {};
  // AT_SYMLINK_NOFOLLOW inspects the entry itself. If no target exists, keptMode stays empty.
  if (::fstatat(place.folder.get(), place.name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (place.isPrivate && S_ISLNK(existing.st_mode)) failLink(action, path);
    // Outside the app's folders an existing regular file's permission bits are carried over, since
    // the renamed temporary would otherwise keep its own mode.
    if (!place.isPrivate && S_ISREG(existing.st_mode)) keptMode = existing.st_mode & 07777;
  }
  auto created = createTemporary(place, place.isPrivate ? 0600 : 0666, path);
  FileDescriptor& fd = created.first;
  const std::string& temporary = created.second;
  // Closes and deletes the temporary before throwing, so a failed write leaves no stray file and
  // the target unchanged.
  auto abandon = [&](int code) {
    ::close(fd.release());
    ::unlinkat(place.folder.get(), temporary.c_str(), 0);
    failErrno(code, action, path);
  };
  // Private files always end up as 0600, whatever their old mode was.
  if (place.isPrivate) keptMode = 0600;
  if (keptMode && ::fchmod(fd.get(), *keptMode) != 0) abandon(errno);
  if (int code = writeAll(fd.get(), data)) abandon(code);
  // The data is synced before the rename, so the name never points at content that has not reached
  // the disk.
  if (::fsync(fd.get()) != 0) abandon(errno);
  // close can report a delayed write error, so its result is checked too.
  if (::close(fd.release()) != 0) abandon(errno);
  // Both names are in the same opened folder, so the rename replaces the target in one step.
  if (::renameat(place.folder.get(), temporary.c_str(), place.folder.get(), place.name.c_str()) !=
      0) {
    int code = errno;
    ::unlinkat(place.folder.get(), temporary.c_str(), 0);
    failErrno(code, action, path);
  }
  ::fsync(place.folder.get());  // best effort: the rename itself has happened
}

void FileManager::write(const Path& path, const Data& data) {
  const char* action = "write the file";
  // Unlike writeAtomically, this truncates in place, so a failure partway leaves the file cut
  // short or partly written.
  FileDescriptor fd =
      openIn(placeOf(path, action), O_WRONLY | O_CREAT | O_TRUNC, 0666, action, path);
  if (int code = writeAll(fd.get(), data)) failErrno(code, action, path);
  if (::close(fd.release()) != 0) failErrno(errno, action, path);
}

void FileManager::append(const Path& path, const Data& data) {
  const char* action = "append to the file";
  FileDescriptor fd =
      openIn(placeOf(path, action), O_WRONLY | O_CREAT | O_APPEND, 0666, action, path);
  // The size before writing is recorded so a failed append can be truncated back to it.
  struct stat before {};
  if (::fstat(fd.get(), &before) != 0) failErrno(errno, action, path);
  if (int code = writeAll(fd.get(), data)) {
    // What part went in is taken back: the file ends where it ended.
    while (::ftruncate(fd.get(), before.st_size) != 0 && errno == EINTR) {
    }
    failErrno(code, action, path);
  }
  if (::close(fd.release()) != 0) failErrno(errno, action, path);
}

void FileManager::createDirectory(const Path& path, bool withIntermediateDirectories) {
  const char* action = "create the folder";
  // The app's root itself is handed to app_folders::createRoot.
  if (app_folders::isRoot(path)) {
    app_folders::createRoot(path);
    return;
  }
  if (auto inside = app_folders::locate(path)) {
    if (withIntermediateDirectories) {
      // With create set to true, openFolder makes every missing folder on the way, refusing links.
      app_folders::openFolder(inside->root, inside->relative, true, path, action);
      return;
    }
    const Place place = placeOf(path, action);
    // Makes a private folder with mode 0700; a name already taken gives EEXIST.
    if (::mkdirat(place.folder.get(), place.name.c_str(), 0700) != 0)
      failErrno(errno, action, path);
    return;
  }
  std::error_code error;
  if (withIntermediateDirectories) {
    fs::create_directories(path, error);
    // An existing non-folder at path must not pass as success, so this check turns it into
    // ENOTDIR.
    if (!error && !fs::is_directory(path)) error = std::make_error_code(std::errc::not_a_directory);
  } else if (!fs::create_directory(path, error) && !error) {
    error = std::make_error_code(std::errc::file_exists);
  }
  if (error) fail(error.value(), "create the folder", path, error.message());
}

void FileManager::removeItem(const Path& path) {
  // placeOf is called only for its checks, and its descriptor is dropped at once.
  if (app_folders::locate(path)) placeOf(path, "remove");  // refuses a linked folder on the way
  std::error_code error;
  // symlink_status makes a dangling link count as existing, so the link can still be removed.
  if (!fs::exists(fs::symlink_status(path, error))) {
    failErrno(ENOENT, "remove", path);
  }
  // remove_all deletes a folder with everything in it; a link is removed itself, not the thing it
  // points to.
  fs::remove_all(path, error);
  if (error) fail(error.value(), "remove", path, error.message());
}

void FileManager::moveItem(const Path& from, const Path& to) {
  if (app_folders::locate(from)) placeOf(from, "move");
  if (app_folders::locate(to)) placeOf(to, "move");
  std::error_code error;
  if (!fs::exists(fs::symlink_status(from, error))) failErrno(ENOENT, "move", from);
  // fs::rename would replace an existing target, so moving onto a name that exists is refused with
  // EEXIST.
  if (fs::exists(fs::symlink_status(to, error))) {
    std::string reason = "\u201c";
    reason += to.string();
    reason += "\u201d already exists";
    fail(EEXIST, "move", from, reason);
  }
  fs::rename(from, to, error);
  if (error)
    fail(error.value(), "move", from, error.message() + " (to \u201c" + to.string() + "\u201d)");
}

std::vector<std::string> FileManager::contentsOfDirectory(const Path& path) {
  std::error_code error;
  std::vector<std::string> names;
  fs::directory_iterator it(path, error);
  if (error) fail(error.value(), "list the folder", path, error.message());
  // A failed increment sets error; the loop stops and the failure is thrown below.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    names.push_back(it->path().filename().string());
  }
  if (error) fail(error.value(), "list the folder", path, error.message());
  // Names are sorted by byte value, so the order does not depend on the file system.
  std::sort(names.begin(), names.end());
  return names;
}

FileManager::Path FileManager::temporaryDirectory() {
  // When TMPDIR is unset or empty, /tmp is used.
  if (auto tmp = ProcessInfo::environment("TMPDIR"); tmp && !tmp->empty()) return *tmp;
  return "/tmp";
}

}  // namespace tz
