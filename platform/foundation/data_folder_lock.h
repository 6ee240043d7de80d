#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "foundation/file_descriptor.h"

namespace tz {

// One process per data folder: an exclusive lock on "<root>/.lock", held
// while the value lives (the system lets go when the process ends).
class DataFolderLock {
 public:
  static constexpr const char* kLockFileName = ".lock";

  // Creates the folder (0700) when missing and takes the lock; nullptr when
  // another process holds it. Throws tz::Error when the folder or the lock
  // file cannot be made (a link in place of the lock file included).
  static std::unique_ptr<DataFolderLock> acquire(const std::filesystem::path& root);

  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  const std::filesystem::path& root() const { return root_; }

 private:
  DataFolderLock(std::filesystem::path root, FileDescriptor file);

  std::filesystem::path root_;
  FileDescriptor file_;
};

// True for the names FileManager::writeAtomically gives its temporary files.
bool isInterruptedWriteName(const std::string& name);

// Run at start with the lock held: removes the temporary files that writes
// cut short left behind, and makes every folder 0700 and every file 0600.
// Links are neither followed nor changed. Returns how many files it removed.
std::size_t tidyDataFolder(const DataFolderLock& lock);

}  // namespace tz
