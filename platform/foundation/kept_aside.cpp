/*
 * Moves a file that does not decode to the first free ".corrupt" name, falling back to the last of
 * kMaxKeptAsideCopies names.
 */
#include "foundation/kept_aside.h"

#include <string>

#include "foundation/file_manager.h"

namespace tz {

std::filesystem::path keepAside(const std::filesystem::path& file) {
  auto nameOf = [&](int copy) {
    std::filesystem::path name = file.string() + ".corrupt";
    if (copy > 0) {
      name += ".";
      name += std::to_string(copy);
    }
    return name;
  };
  int copy = 0;
  while (copy < kMaxKeptAsideCopies - 1 && FileManager::fileExists(nameOf(copy))) ++copy;
  const std::filesystem::path aside = nameOf(copy);
  // The old copy is removed only when the source exists, so a missing source leaves it intact and
  // moveItem throws.
  if (FileManager::fileExists(aside) && FileManager::fileExists(file)) {
    FileManager::removeItem(aside);
  }
  FileManager::moveItem(file, aside);
  return aside;
}

}  // namespace tz
