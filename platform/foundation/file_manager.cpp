#include "foundation/file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "foundation/error.h"
#include "foundation/file_descriptor.h"
#include "foundation/process_info.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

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

void syncDirectoryOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // best effort: the rename itself has happened
  ::fsync(fd);
  ::close(fd);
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
    return readData(path);
  } catch (const Error&) {
    return std::nullopt;
  }
}

Data FileManager::readData(const Path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) failErrno(errno, "read the file", path);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) failErrno(errno, "read the file", path);
  if (S_ISDIR(info.st_mode)) failErrno(EISDIR, "read the file", path);
  Data data;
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
  if (path.filename().empty()) fail(EINVAL, "write the file", path, "The path names no file");
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::string name = ".";
  name += path.filename().string();
  name += ".tmp-XXXXXX";
  std::string pattern = (folder / name).string();
  FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (fd.get() < 0) failErrno(errno, "write the file", path);
  const std::string temporary = pattern;
  auto abandon = [&](int code) {
    ::close(fd.release());
    ::unlink(temporary.c_str());
    failErrno(code, "write the file", path);
  };
  mode_t mode = 0644;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) mode = existing.st_mode & 07777;
  if (::fchmod(fd.get(), mode) != 0) abandon(errno);
  if (int code = writeAll(fd.get(), data)) abandon(code);
  if (::fsync(fd.get()) != 0) abandon(errno);
  if (::close(fd.release()) != 0) {
    int code = errno;
    ::unlink(temporary.c_str());
    failErrno(code, "write the file", path);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temporary.c_str());
    failErrno(code, "write the file", path);
  }
  syncDirectoryOf(path);
}

void FileManager::write(const Path& path, const Data& data) {
  FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) failErrno(errno, "write the file", path);
  if (int code = writeAll(fd.get(), data)) failErrno(code, "write the file", path);
  if (::close(fd.release()) != 0) failErrno(errno, "write the file", path);
}

void FileManager::createDirectory(const Path& path, bool withIntermediateDirectories) {
  std::error_code error;
  if (withIntermediateDirectories) {
    fs::create_directories(path, error);
    if (!error && !fs::is_directory(path)) error = std::make_error_code(std::errc::not_a_directory);
  } else if (!fs::create_directory(path, error) && !error) {
    error = std::make_error_code(std::errc::file_exists);
  }
  if (error) fail(error.value(), "create the folder", path, error.message());
}

void FileManager::removeItem(const Path& path) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) {
    failErrno(ENOENT, "remove", path);
  }
  fs::remove_all(path, error);
  if (error) fail(error.value(), "remove", path, error.message());
}

void FileManager::moveItem(const Path& from, const Path& to) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(from, error))) failErrno(ENOENT, "move", from);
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
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    names.push_back(it->path().filename().string());
  }
  if (error) fail(error.value(), "list the folder", path, error.message());
  std::sort(names.begin(), names.end());
  return names;
}

FileManager::Path FileManager::temporaryDirectory() {
  if (auto tmp = ProcessInfo::environment("TMPDIR"); tmp && !tmp->empty()) return *tmp;
  return "/tmp";
}

}  // namespace tz
