#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "foundation/error.h"
#include "foundation/property_list.h"

namespace tz {

// A persistent store of property-list values by key.
//
// Typed getters are strict by type: a value of another kind reads as absent
// (text is never read as a number, an integer never as a Boolean). The one
// widening is doubleValue(), which also reads an integer, because a whole
// number stored for a floating-point setting is the same value.
//
// A file-backed instance keeps all values in one JSON file with type tags.
// A change (setting a key to the value it holds is no change) is made in
// memory at once and written by the instance's own writer thread: the file
// is rewritten atomically, and changes that come while a write runs are
// coalesced into the next one. synchronize() waits for the writes owed; the
// destructor and the end of the process write what is left, so nothing is
// lost. A new instance over a file waits for the writes owed by the other
// instances of the process over that file before it reads it.
//
// A file that cannot be decoded (nested too deeply included) is kept aside
// as "<file>.corrupt" (".corrupt.1", ".corrupt.2" when taken; see
// keepAside) and the defaults start empty; when it cannot be moved, the instance keeps changes in
// memory only and never writes over it. All members may be called from any thread.
class UserDefaults {
 public:
  // How the file is written: the bytes replace it whole or not at all.
  using FileWriter = std::function<void(const std::filesystem::path&, const Data&)>;

  // An instance over `file` (created on the first change; its folder too).
  explicit UserDefaults(std::filesystem::path file);
  // The same, writing through `write` (tests give one that fails).
  UserDefaults(std::filesystem::path file, FileWriter write);
  // Writes what is owed, then stops the writer.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;
  // An instance that keeps its values in memory only.
  static std::shared_ptr<UserDefaults> inMemory();

  // The process's shared instance, over "<data root>/defaults.json"; made on
  // first use.
  static std::shared_ptr<UserDefaults> standard();
  // Replaces the shared instance (tests); nullptr makes the next standard()
  // build a new one from the data root.
  static void setStandard(std::shared_ptr<UserDefaults> defaults);

  std::optional<PropertyListValue> object(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<std::int64_t> integer(const std::string& key) const;
  std::optional<double> doubleValue(const std::string& key) const;
  std::optional<Data> data(const std::string& key) const;
  std::optional<Date> date(const std::string& key) const;
  std::optional<PropertyListArray> array(const std::string& key) const;
  std::optional<PropertyListDictionary> dictionary(const std::string& key) const;

  // False, and nothing changes, for a value nested too deeply for the file
  // to be read back (about 126 arrays or dictionaries inside one another).
  bool set(const std::string& key, PropertyListValue value);
  // Removing a missing key changes nothing.
  void remove(const std::string& key);
  PropertyListDictionary dictionaryRepresentation() const;

  // The file behind this instance; nullopt for an in-memory one.
  const std::optional<std::filesystem::path>& file() const { return file_; }
  // Where the file was kept aside when it could not be read at the start of
  // this instance (its values then started empty); nullopt otherwise.
  const std::optional<std::filesystem::path>& keptAside() const { return keptAside_; }
  // Blocks until every change made before the call is written; false when
  // the last write failed (see lastWriteError()).
  bool synchronize() const;
  // The error of the last failed write (cleared by the next successful one),
  // after the writes owed are done. A failed write keeps the value in memory
  // and is retried with the next change.
  std::optional<Error> lastWriteError() const;
  // Called on the writer thread after each write with its error, or nothing
  // when it went through; also at once with the error that blocks writes,
  // when there is one. One observer; an empty function removes it.
  using WriteObserver = std::function<void(const std::optional<Error>&)>;
  void setWriteObserver(WriteObserver observer);
  // Writes the values again when the last write failed; returns at once.
  void retryFailedWrite();

 private:
  UserDefaults() = default;
  void load();
  // Called with mutex_ held after a change.
  void changedLocked();
  void runWriter();
  Json documentLocked() const;

  template <typename T>
  std::optional<T> typed(const std::string& key) const;

  std::optional<std::filesystem::path> file_;
  std::optional<std::filesystem::path> keptAside_;
  FileWriter write_;
  mutable std::mutex mutex_;
  PropertyListDictionary values_;
  std::optional<Error> lastWriteError_;
  bool writesBlocked_ = false;
  WriteObserver writeObserver_;

  // The writer: changes made and changes written, counted.
  std::uint64_t changes_ = 0;
  std::uint64_t written_ = 0;
  bool stopping_ = false;
  mutable std::condition_variable changeMade_;
  mutable std::condition_variable changeWritten_;
  std::thread writer_;
};

}  // namespace tz
