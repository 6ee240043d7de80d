#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "foundation/file_descriptor.h"

namespace tz {

// One process per data folder, held while the value lives (the system lets
// go when the process ends). The lock is an exclusive flock on the folder
// itself, which needs no room on the disk, and on "<root>/.lock" as well,
// which earlier versions lock alone; that file is left out when the disk has
// no room to make it.
class DataFolderLock {
 public:
  static constexpr const char* kLockFileName = ".lock";

  // Creates the folder (0700) when missing and takes the lock; nullptr when
  // another process holds the folder or its lock file. Throws tz::Error when
  // the folder cannot be made or opened, when the lock file cannot be made
  // (a link in place of it included) other than for want of room, and when
  // neither the folder nor the file can be locked.
  static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& root);

  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  DataFolderLock(std::filesystem::path root, FileDescriptor folder, FileDescriptor file);

  std::filesystem::path root_;
  FileDescriptor folder_;  // locked where the file system locks folders
  FileDescriptor file_;    // -1 when there was no room to make it
};

// True for the names FileManager::writeAtomically gives its temporary files.
bool isInterruptedWriteName(const std::string& name);

// Run at start with the lock held: removes the temporary files that writes
// cut short left behind, and makes every folder 0700 and every file 0600.
// Links are neither followed nor changed. Returns how many files it removed.
std::size_t tidyDataFolder(const DataFolderLock& lock);

}  // namespace tz
