/*
 * Does the byte-level reads and writes of FileStorage on its serial worker. Two sets of records,
 * keyed by the file's absolute URL string, carry state between calls: checked_ marks files known
 * to decode or written here, and held_ keeps the length and hash of what each file last held.
 * readInto fills both on success. write uses held_ to skip identical bytes and checked_ to decide
 * whether an unread file must be checked before it is overwritten.
 */
#include "app/files/file_storage.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string_view>

#include "foundation/error.h"
#include "foundation/file_manager.h"
#include "utils/core/soft_assertion.h"

namespace tz {
namespace {

Error asError(const std::exception& failure) {
  // A tz::Error keeps its domain and code; any other exception becomes domain "FileStorage", code
  // 0, with its message.
  if (const auto* error = dynamic_cast<const Error*>(&failure)) return *error;
  return Error::described("FileStorage", 0, failure.what());
}

}  // namespace

FileStorageCore::Contents FileStorageCore::contentsOf(const Data& data) {
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  // For example, the five bytes "hello" give {5, hash of "hello"}.
  return {data.size(), std::hash<std::string_view>{}(bytes)};
}

bool FileStorageCore::isRegularFileOfSize(const URLRepresantable& key, std::size_t size) {
  std::error_code error;
  const std::filesystem::path path = key.localPath();
  const auto status = std::filesystem::symlink_status(path, error);
  // symlink_status does not follow links, so a symbolic link in place of the file counts as
  // changed and the write goes ahead.
  if (error || status.type() != std::filesystem::file_type::regular) return false;
  return std::filesystem::file_size(path, error) == size && !error;
}

FileStorageCore::FileStorageCore(Files files) : files_(std::move(files)), queue_("file-storage") {}

bool FileStorageCore::readInto(const URLRepresantable& key,
                               const std::function<void(const Data&)>& decode,
                               std::optional<FileReadFailure>* failure) {
  Data data;
  try {
    data = files_.readData(key);
  } catch (const std::exception& error) {
    // Never written, or unreadable: no report.
    if (failure) *failure = FileReadFailure{asError(error), false, std::nullopt};
    return false;
  }
  const std::string name = key.url().absoluteString();
  try {
    decode(data);
    // Marking the file checked lets the next write skip protectExisting.
    checked_.insert(name);
    held_.insert_or_assign(name, contentsOf(data));
    return true;
  } catch (const std::exception& error) {
    reportDecodingFailure(key, error);
    // Forgetting the record first means no later write is skipped as a copy of these bytes.
    held_.erase(name);
    std::optional<URL> aside;
    try {
      aside = files_.moveAside(key);
    } catch (const std::exception&) {
      // It stays where it is; the next write checks it again and refuses to
      // write over it.
    }
    // Cleared whether or not the move worked, so the next write checks the file again. If it still
    // fails to decode and cannot be moved, protectExisting throws and that write is reported, not
    // made.
    checked_.erase(name);
    if (failure) *failure = FileReadFailure{asError(error), true, aside};
    return false;
  }
}

void FileStorageCore::write(const URLRepresantable& key, const std::function<Data()>* encode,
                            const std::function<void(const Data&)>& decode) {
  const std::string name = key.url().absoluteString();
  try {
    if (!encode) {
      // Removal forgets both records. The next write then checks the path again, finds nothing
      // there, and writes.
      held_.erase(name);
      files_.removeData(key);
      checked_.erase(name);
      return;
    }
    Data data = (*encode)();
    const Contents contents = contentsOf(data);
    // The file already holds these bytes: writing them again changes nothing.
    if (auto held = held_.find(name); held != held_.end() && held->second == contents &&
                                      isRegularFileOfSize(key, contents.size)) {
      return;
    }
    // Dropped before writing, so if the write throws, a stale record cannot make a later identical
    // write look done.
    held_.erase(name);
    // Only a file this storage has neither read successfully nor written goes through the check.
    if (!checked_.contains(name)) protectExisting(key, decode);
    files_.writeData(data, key);
    checked_.insert(name);
    held_.insert_or_assign(name, contents);
  } catch (const std::exception& error) {
    reportWriteFailure(key, error);
  }
}

void FileStorageCore::protectExisting(const URLRepresantable& key,
                                      const std::function<void(const Data&)>& decode) {
  Data existing;
  try {
    existing = files_.readData(key);
  } catch (const Error& error) {
    // Only the file manager's "no such file" counts as nothing to protect. Any other read error
    // propagates, and write reports it instead of writing.
    if (error.domain() == FileManager::kErrorDomain && error.code() == ENOENT) {
      return;  // nothing there to lose
    }
    throw;
  }
  try {
    decode(existing);
    return;
  } catch (const std::exception& error) {
    reportDecodingFailure(key, error);
  }
  // Reached only when decoding failed. If the move throws, write catches it and nothing is written
  // over the file.
  files_.moveAside(key);
}

void FileStorageCore::reportDecodingFailure(const URLRepresantable& key,
                                            const std::exception& error) {
  softAssertionFailure("failed to decode at: " + key.url().absoluteString() +
                       " with error: " + describe(error));
}

void FileStorageCore::reportWriteFailure(const URLRepresantable& key, const std::exception& error) {
  softAssertionFailure("failed to write to: " + key.url().absoluteString() +
                       " with error: " + describe(error));
}

}  // namespace tz
