#include "foundation/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "foundation/app_folders.h"
#include "foundation/error.h"
#include "foundation/file_manager.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::size_t kRandomLetters = 6;

[[noreturn]] void failLock(int code, const fs::path& root) {
  throw Error::described(FileManager::kErrorDomain, code,
                         "Couldn\u2019t lock the data folder \u201c" + root.string() +
                             "\u201d: " + std::strerror(code) + ".");
}

}  // namespace

DataFolderLock::DataFolderLock(fs::path root, FileDescriptor file)
    : root_(std::move(root)), file_(std::move(file)) {}

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const fs::path& root) {
  app_folders::createRoot(root);
  FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) failLock(errno, root);
  FileDescriptor file(
      ::openat(folder.get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) failLock(errno, root);
  while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return nullptr;
    failLock(errno, root);
  }
  return std::unique_ptr<DataFolderLock>(new DataFolderLock(root, std::move(file)));
}

bool isInterruptedWriteName(const std::string& name) {
  const std::size_t tail = kTemporaryMarker.size() + kRandomLetters;
  // "." + at least one character of the target's name + ".tmp-XXXXXX"
  if (name.size() < 2 + tail || name.front() != '.') return false;
  const std::string_view end = std::string_view(name).substr(name.size() - tail);
  if (!end.starts_with(kTemporaryMarker)) return false;
  for (char c : end.substr(kTemporaryMarker.size())) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::size_t tidyDataFolder(const DataFolderLock& lock) {
  std::size_t removed = 0;
  std::error_code error;
  ::chmod(lock.root().c_str(), 0700);
  fs::recursive_directory_iterator it(lock.root(), fs::directory_options::skip_permission_denied,
                                      error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if ((info.st_mode & 07777) != 0700) ::chmod(path.c_str(), 0700);
    } else if (S_ISREG(info.st_mode)) {
      if (isInterruptedWriteName(path.filename().string())) {
        if (::unlink(path.c_str()) == 0) ++removed;
      } else if ((info.st_mode & 07777) != 0600) {
        ::chmod(path.c_str(), 0600);
      }
    }
  }
  return removed;
}

}  // namespace tz
