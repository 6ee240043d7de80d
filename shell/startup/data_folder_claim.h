#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "foundation/data_folder_lock.h"
#include "foundation/error.h"

namespace tz {

// The data folder taken for this process, or why the program may not start.
struct DataFolderClaim {
  std::unique_ptr<DataFolderLock> lock;  // null when the start is refused
  std::string refusal;                   // what the user is told then, one sentence
  std::optional<Error> noRoom;           // no room for the lock: the start goes on and says so
};

// Takes the lock on `root`, making the folder when missing. Another program
// holding it, or a folder that cannot be made, read or locked, is a refusal
// naming the folder; a lock that needed room the disk does not have (only
// where folders cannot be locked) is not: the window opens and reports it.
// Nothing is thrown.
DataFolderClaim claimDataFolder(const std::filesystem::path& root);

}  // namespace tz
