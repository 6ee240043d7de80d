#pragma once

#include <functional>

#include "app/files/file_path.h"
#include "foundation/data.h"

namespace tz {

// The app's raw file operations, as a record of functions. Each throws
// tz::Error on failure; all may be called from any thread.
struct Files {
  // The whole file; throws when it is missing or unreadable.
  std::function<Data(const URLRepresantable&)> readData;
  // Creates the missing parent folders, then replaces the file atomically: a
  // failed write leaves the previous file whole.
  std::function<void(const Data&, const URLRepresantable&)> writeData;
  // Removes the file (or folder); nothing there is no error.
  std::function<void(const URLRepresantable&)> removeData;
  // Renames an unreadable file to "<name>.unreadable-<UTC time>" beside it
  // (with "-2", "-3" ... when taken) and returns the new location.
  std::function<URL(const URLRepresantable&)> moveAside;
  // What moveAside puts between the name and the time.
  static constexpr const char* kAsideMarker = ".unreadable-";

  // The operations on the local file system. A FilePath that leaves its root
  // is refused by every operation.
  static Files live();
};

}  // namespace tz
