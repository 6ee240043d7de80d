/*
 * Returns the stock writer lambda; it skips making a folder for a bare file name, which has no
 * parent path.
 */
#include "system/state_file.h"

#include "foundation/file_manager.h"

namespace tz {

StateFileWriter directStateFileWriter() {
  return [](const std::filesystem::path& file, const Data& data) {
    if (file.has_parent_path()) FileManager::createDirectory(file.parent_path());
    FileManager::writeAtomically(file, data);
  };
}

}  // namespace tz
