// Preloaded into the program by the process tests (LD_PRELOAD): while the
// file named by TEZMO_TEST_FULL_DISK exists, a file renamed into place under
// TEZMO_DATA_ROOT, as every atomic write of the program ends, fails with
// ENOSPC, as on a disk without room for the new entry.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

using Rename = int (*)(int, const char*, int, const char*);

bool diskIsFull() {
  const char* marker = std::getenv("TEZMO_TEST_FULL_DISK");
  struct stat info {};
  return marker && *marker && ::stat(marker, &info) == 0;
}

// The folder a descriptor stands for ("" when unknown).
std::string folderOf(int descriptor) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool insideDataFolder(int folder, const char* path) {
  const char* root = std::getenv("TEZMO_DATA_ROOT");
  if (!root || !*root) return false;
  const std::string full =
      path[0] == '/' || folder == AT_FDCWD ? std::string(path) : folderOf(folder) + "/" + path;
  return full.rfind(root, 0) == 0;
}

}  // namespace

extern "C" int renameat(int oldFolder, const char* oldPath, int newFolder, const char* newPath) {
  static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat"));
  if (diskIsFull() && insideDataFolder(newFolder, newPath)) {
    errno = ENOSPC;
    return -1;
  }
  return real(oldFolder, oldPath, newFolder, newPath);
}
