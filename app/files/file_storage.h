#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

#include "app/files/file_path.h"
#include "app/files/files.h"
#include "app/files/storage_actor.h"
#include "dispatch/serial_queue.h"
#include "dispatch/task.h"
#include "foundation/error.h"
#include "foundation/json.h"

namespace tz {

// Why a read gave no value: the file system's error (no file: ENOENT), or
// the decoding's for bytes that are no value, with where they were kept.
struct FileReadFailure {
  Error error;
  bool undecodable = false;
  std::optional<URL> keptAside;
};

// The untyped half of FileStorage: the worker, the files, the reports.
class FileStorageCore {
 public:
  explicit FileStorageCore(Files files);

  // Runs on the worker. `decode` throws for bytes that are not a value.
  // A missing or unreadable file gives false silently; bytes that do not
  // decode are reported once and moved aside. `failure`, when given, gets
  // why nothing was read.
  bool readInto(const URLRepresantable& key, const std::function<void(const Data&)>& decode,
                std::optional<FileReadFailure>* failure = nullptr);
  // Runs on the worker. `encode` throws for a value that cannot be coded;
  // A null `encode` removes the file. Bytes the file holds already, as last
  // read or written here (and still there with their length), are not
  // written again. Failures are reported, not thrown.
  void write(const URLRepresantable& key, const std::function<Data()>* encode,
             const std::function<void(const Data&)>& decode);

  SerialQueue& queue() { return queue_; }

 private:
  void reportDecodingFailure(const URLRepresantable& key, const std::exception& error);
  void reportWriteFailure(const URLRepresantable& key, const std::exception& error);
  // Before the first write of a file that this storage has not read: an
  // existing file that does not decode is reported and moved aside; throws
  // when that fails, so nothing is written over it.
  void protectExisting(const URLRepresantable& key, const std::function<void(const Data&)>& decode);

  // A file's bytes, known by their length and hash.
  struct Contents {
    std::size_t size = 0;
    std::size_t hash = 0;
    friend bool operator==(const Contents&, const Contents&) = default;
  };
  static Contents contentsOf(const Data& data);
  // Whether the file is still there, a plain file of that length (not
  // removed or changed by hand since).
  static bool isRegularFileOfSize(const URLRepresantable& key, std::size_t size);

  Files files_;
  std::set<std::string> checked_;  // files known to decode or written here
  // What each file held when last read or written here; a failed write or
  // a removal forgets it.
  std::map<std::string, Contents> held_;
  SerialQueue queue_;  // last: drained before the rest goes
};

// Reads and writes one JSON value per file, each key a FilePath or a URL.
// Operations run one at a time, first in first out, on the storage's own
// worker; a read after a write on the same storage sees that write. The
// asynchronous forms deliver their completion on the main queue; the "Now"
// forms block the caller until the storage has run them (not for the main
// queue of the app). A write of the bytes the file holds already, as this
// storage last read or wrote them, is not made. Nothing is thrown: a
// missing file reads as nothing, other failures are soft assertions ("failed to decode at: ..." or
// "failed to write to: ...").
template <typename Key, typename Value>
class FileStorage : public StorageActor<Key, Value> {
 public:
  using typename StorageActor<Key, Value>::ReadCompletion;
  using typename StorageActor<Key, Value>::WriteCompletion;

  // A storage over `files` (the app passes its one Files value).
  explicit FileStorage(Files files = Files::live()) : core_(std::move(files)) {}
  FileStorage(const FileStorage&) = delete;
  FileStorage& operator=(const FileStorage&) = delete;

  Task read(Key key, ReadCompletion completion) override {
    return runTaskOn(
        core_.queue(),
        [this, key = std::move(key)](const CancellationToken&) { return readHere(key); },
        [completion = std::move(completion)](TaskResult<std::optional<Value>> result) {
          if (completion) completion(result.hasValue() ? std::move(result).value() : std::nullopt);
        });
  }

  // The stored value, or why there is none.
  struct ReadResult {
    std::optional<Value> value;
    std::optional<FileReadFailure> failure;
  };
  Task readOrFailure(Key key, std::function<void(ReadResult)> completion) {
    return runTaskOn(
        core_.queue(),
        [this, key = std::move(key)](const CancellationToken&) {
          ReadResult result;
          core_.readInto(
              URLRepresantable(key), [&](const Data& data) { decodeInto(data, &result.value); },
              &result.failure);
          return result;
        },
        [completion = std::move(completion)](TaskResult<ReadResult> result) {
          if (completion) completion(result.hasValue() ? result.value() : ReadResult{});
        });
  }

  Task write(std::optional<Value> value, Key key, WriteCompletion completion = {}) override {
    return runTaskOn(
        core_.queue(),
        [this, value = std::move(value), key = std::move(key)](const CancellationToken&) {
          writeHere(value, key);
        },
        [completion = std::move(completion)](TaskResult<void>) {
          if (completion) completion();
        });
  }

  std::optional<Value> readNow(const Key& key) {
    return core_.queue().sync([&] { return readHere(key); });
  }

  void writeNow(const std::optional<Value>& value, const Key& key) {
    core_.queue().sync([&] { writeHere(value, key); });
  }

 private:
  static void decodeInto(const Data& data, std::optional<Value>* out) {
    Json json = parseJson(data);
    if constexpr (std::is_same_v<Value, Json>) {
      if (out) *out = std::move(json);
    } else {
      Value value = json.template get<Value>();
      if (out) *out = std::move(value);
    }
  }

  static Data encode(const Value& value) {
    if constexpr (std::is_same_v<Value, Json>) {
      return jsonData(value);
    } else {
      return jsonData(Json(value));
    }
  }

  std::optional<Value> readHere(const Key& key) {
    std::optional<Value> value;
    core_.readInto(URLRepresantable(key), [&](const Data& data) { decodeInto(data, &value); });
    return value;
  }

  void writeHere(const std::optional<Value>& value, const Key& key) {
    const std::function<void(const Data&)> check = [](const Data& data) {
      decodeInto(data, nullptr);
    };
    if (!value) {
      core_.write(URLRepresantable(key), nullptr, check);
      return;
    }
    const std::function<Data()> encode = [&] { return FileStorage::encode(*value); };
    core_.write(URLRepresantable(key), &encode, check);
  }

  FileStorageCore core_;
};

}  // namespace tz
