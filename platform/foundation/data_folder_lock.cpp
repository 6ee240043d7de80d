/*
 * Keeps one process per data folder using exclusive, non-blocking flocks, and tidies the folder
 * once the lock is held. acquire() creates the root and locks the opened folder. It then creates
 * and locks a ".lock" file inside the folder. The DataFolderLock it returns owns both descriptors,
 * so the locks last as long as that object. tidyDataFolder walks the locked folder, deletes
 * leftover temporaries whose names isInterruptedWriteName recognises, and resets modes.
 */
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

// Together with kRandomLetters, this matches the ".tmp-" plus six-character suffix that atomic
// writes give their temporary files.
constexpr std::string_view kTemporaryMarker = ".tmp-";
constexpr std::size_t kRandomLetters = 6;

// The errno value becomes the Error code, spelled out with strerror in the message.
[[noreturn]] void failLock(int code, const fs::path& root) {
  throw Error::described(FileManager::kErrorDomain, code,
                         "Couldn\u2019t lock the data folder \u201c" + root.string() +
                             "\u201d: " + std::strerror(code) + ".");
}

enum class LockResult { taken, heldElsewhere, unsupported };

// An exclusive flock without waiting; `failure` gets the errno of a lock
// the file system refused.
LockResult tryLock(int fd, int& failure) {
  // LOCK_NB makes a lock held elsewhere fail with EWOULDBLOCK instead of waiting; EINTR is
  // retried.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockResult::heldElsewhere;
    // Any other errno, such as from a file system that refuses flock, is reported as unsupported
    // and left to the caller to weigh.
    failure = errno;
    return LockResult::unsupported;
  }
  return LockResult::taken;
}

bool isNoRoom(int code) { return code == ENOSPC || code == EDQUOT; }

}  // namespace

DataFolderLock::DataFolderLock(fs::path root, FileDescriptor folder, FileDescriptor file)
    : root_(std::move(root)), folder_(std::move(folder)), file_(std::move(file)) {}

std::unique_ptr<DataFolderLock> DataFolderLock::acquire(const fs::path& root) {
  app_folders::createRoot(root);
  FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) failLock(errno, root);
  int failure = 0;
  const LockResult onFolder = tryLock(folder.get(), failure);
  // Another process holds the folder: the result is nullptr, not an error.
  if (onFolder == LockResult::heldElsewhere) return nullptr;
  // An unsupported folder lock is tolerated here, but the lock file must then be locked.
  const bool folderLocked = onFolder == LockResult::taken;

  FileDescriptor file(
      ::openat(folder.get(), kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) {
    const int code = errno;
    // Without room for the file, the folder's own lock is enough.
    if (!folderLocked || !isNoRoom(code)) failLock(code, root);
  } else {
    const LockResult onFile = tryLock(file.get(), failure);
    if (onFile == LockResult::heldElsewhere) return nullptr;
    // If both locks are unsupported, nothing is held, so it throws; either lock alone is enough.
    if (onFile == LockResult::unsupported && !folderLocked) failLock(failure, root);
  }
  return std::unique_ptr<DataFolderLock>(
      new DataFolderLock(root, std::move(folder), std::move(file)));
}

bool isInterruptedWriteName(const std::string& name) {
  // 5 marker characters plus 6 random ones gives a tail of 11.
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
  // Any iteration error ends the walk, and the count so far is returned.
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::path& path = it->path();
    struct stat info {};
    // lstat rather than stat: a link reports as a link and falls into neither branch below, and
    // the iterator does not descend through linked folders.
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      // Masking with 07777 includes the setuid, setgid and sticky bits, so those bits are cleared
      // as well.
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
