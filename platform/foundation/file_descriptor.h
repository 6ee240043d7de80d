/*
 * Owns one POSIX descriptor, moves rather than copies it, and closes it on destruction or move
 * assignment. A negative value means nothing is owned, so nothing is closed.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace tz {

// Closes a descriptor when it goes, unless released.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  // The source is left at -1, so only the new owner ever closes the descriptor.
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      // Its own descriptor is closed before it takes the other's, so the old one does not leak.
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace tz
