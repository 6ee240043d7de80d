/*
 * Keeps property-list values by key in memory and, for a file-backed instance, writes them as one
 * tagged JSON document from a writer thread that starts on the first change. Every change bumps
 * `changes_`. The writer copies the whole document under `mutex_`, writes it without the lock,
 * then sets `written_` to the count it covered. synchronize() waits on that count. A process-wide
 * registry of file-backed instances, keyed by normalized path, lets a new instance wait for the
 * writes owed over the same file before it loads. The same registry flushes every instance at exit
 * or quick_exit.
 */
#include "foundation/user_defaults.h"

#include <map>

#include "foundation/data_root.h"
#include "foundation/diagnostics.h"
#include "foundation/file_manager.h"
#include "foundation/kept_aside.h"

namespace tz {
namespace fs = std::filesystem;

namespace {

// Stored in the document's "version" field next to "values".
constexpr int kFormatVersion = 1;
// The file's object and its "values" object around each stored value.
constexpr std::size_t kFileEnvelopeDepth = 2;

// Guards `standardInstance`, which standard() builds lazily and setStandard() replaces.
std::mutex standardMutex;
std::shared_ptr<UserDefaults> standardInstance;

// The file-backed instances of the process, by file, so that a new instance
// reads what the others have set and the end of the process (exit or
// quick_exit) writes what is owed.
class OpenInstances {
 public:
  static OpenInstances& shared() {
    // Never destroyed: instances that outlive the static objects still
    // unregister at their end.
    static OpenInstances* instances = [] {
      auto* made = new OpenInstances;
      std::atexit([] { shared().synchronizeAll(); });
      std::at_quick_exit([] { shared().synchronizeAll(); });
      return made;
    }();
    return *instances;
  }

  // The instances already over this file are synchronized before the new one is listed. The
  // constructor calls load() right after this, so it reads what they have set.
  void add(const std::string& file, const UserDefaults* instance) {
    std::lock_guard lock(mutex_);
    auto [first, last] = instances_.equal_range(file);
    for (auto it = first; it != last; ++it) it->second->synchronize();
    instances_.emplace(file, instance);
  }

  // Only the entry holding this exact pointer is dropped; other instances over the same file stay
  // registered.
  void remove(const std::string& file, const UserDefaults* instance) {
    std::lock_guard lock(mutex_);
    auto [first, last] = instances_.equal_range(file);
    for (auto it = first; it != last; ++it) {
      if (it->second == instance) {
        instances_.erase(it);
        return;
      }
    }
  }

  // Runs from the atexit and at_quick_exit handlers. It holds the registry lock while each writer
  // finishes.
  void synchronizeAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [file, instance] : instances_) instance->synchronize();
  }

 private:
  std::mutex mutex_;
  std::multimap<std::string, const UserDefaults*> instances_;
};

// Absolute and normalized, so "defaults.json" and "./x/../defaults.json" in the same directory
// give one key. When absolute() fails, the given path is normalized as it stands.
std::string instanceKey(const fs::path& file) {
  std::error_code error;
  fs::path absolute = fs::absolute(file, error);
  return (error ? file : absolute).lexically_normal().string();
}

}  // namespace

UserDefaults::UserDefaults(fs::path file)
    : UserDefaults(std::move(file), [](const fs::path& path, const Data& bytes) {
        // The parent directory is made first, because the first write may come before the folder
        // exists.
        if (path.has_parent_path()) FileManager::createDirectory(path.parent_path());
        FileManager::writeAtomically(path, bytes);
      }) {}

UserDefaults::UserDefaults(fs::path file, FileWriter write)
    : file_(std::move(file)), write_(std::move(write)) {
  // Registering comes before load(), so writes owed by other instances over this file land before
  // it is read.
  OpenInstances::shared().add(instanceKey(*file_), this);
  load();
}

UserDefaults::~UserDefaults() {
  // An in-memory instance was never registered and never starts a writer.
  if (!file_) return;
  // Unlisting first keeps the exit flush from reaching an instance being destroyed.
  OpenInstances::shared().remove(instanceKey(*file_), this);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changeMade_.notify_all();
  // The writer returns only once `changes_ == written_`, so this join waits for the writes still
  // owed.
  if (writer_.joinable()) writer_.join();
}

std::shared_ptr<UserDefaults> UserDefaults::inMemory() {
  // The default constructor is private, so make_shared cannot reach it.
  return std::shared_ptr<UserDefaults>(new UserDefaults());
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  std::lock_guard lock(standardMutex);
  if (!standardInstance) {
    standardInstance = std::make_shared<UserDefaults>(dataRoot() / "defaults.json");
  }
  return standardInstance;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
  std::lock_guard lock(standardMutex);
  standardInstance = std::move(defaults);
}

// A missing file leaves the values empty. `values_` is replaced only after every item decodes, so
// a file that fails halfway contributes nothing.
void UserDefaults::load() {
  auto bytes = FileManager::contents(*file_);
  if (!bytes) return;  // nothing stored yet
  try {
    Json json = parseJson(*bytes);
    if (!json.is_object() || !json.contains("values") || !json["values"].is_object()) {
      throwJsonDecodingError("Expected an object with \u201cvalues\u201d.");
    }
    PropertyListDictionary values;
    for (const auto& [key, item] : json["values"].items()) {
      values.emplace(key, propertyListValueFromTaggedJson(item));
    }
    values_ = std::move(values);
  } catch (const Error& error) {
    try {
      // When keeping the file aside throws, `writesBlocked_` is set. The writer then skips writing
      // but still advances `written_`, so synchronize() does not hang.
      const fs::path aside = keepAside(*file_);
      keptAside_ = aside;
      reportFailure("UserDefaults", file_->string() + " is unreadable (" +
                                        error.localizedDescription() + "); moved to " +
                                        aside.string());
    } catch (const Error& moveError) {
      reportFailure("UserDefaults",
                    file_->string() + " is unreadable (" + error.localizedDescription() +
                        ") and could not be moved (" + moveError.localizedDescription() + ")");
      // Never write over a file that could not be kept aside.
      lastWriteError_ = moveError;
      writesBlocked_ = true;
    }
  }
}

// Caller holds `mutex_`.
Json UserDefaults::documentLocked() const {
  Json values = Json::object();
  for (const auto& [key, value] : values_) values[key] = taggedJson(value);
  return Json{{"version", kFormatVersion}, {"values", std::move(values)}};
}

void UserDefaults::changedLocked() {
  if (!file_) return;
  ++changes_;
  // The writer thread is started lazily on the first change, so an instance that is only read
  // never spawns one.
  if (!writer_.joinable()) writer_ = std::thread([this] { runWriter(); });
  changeMade_.notify_all();
}

// Example: `changes_` 3, `written_` 0 gives target 3. Two set() calls during the write raise
// `changes_` to 5. The next pass writes once with target 5, so those two changes are coalesced.
void UserDefaults::runWriter() {
  std::unique_lock lock(mutex_);
  while (true) {
    changeMade_.wait(lock, [this] { return stopping_ || changes_ > written_; });
    // When stopping with changes still owed, the loop goes on and writes them before returning.
    if (changes_ == written_) return;  // stopping, nothing owed
    // The target is taken before unlocking, so changes made during the write stay owed for the
    // next pass.
    const std::uint64_t target = changes_;
    if (!writesBlocked_) {
      // Every change up to `target` is in this one document.
      const Data bytes = jsonData(documentLocked());
      lock.unlock();
      std::optional<Error> failure;
      try {
        write_(*file_, bytes);
      } catch (const Error& error) {
        failure = error;
        reportFailure("UserDefaults", error.localizedDescription());
      }
      // The observer is copied under the lock and called without it, so it may read values through
      // the getters.
      WriteObserver observer;
      lock.lock();
      observer = writeObserver_;
      lastWriteError_ = failure;
      if (observer) {
        lock.unlock();
        observer(failure);
        lock.lock();
      }
    }
    // This line is reached even when writes are blocked, so waiters are released.
    written_ = target;
    changeWritten_.notify_all();
  }
}

// Only changes counted before the call are awaited; later ones may still be pending on return.
bool UserDefaults::synchronize() const {
  std::unique_lock lock(mutex_);
  const std::uint64_t target = changes_;
  changeWritten_.wait(lock, [&] { return written_ >= target; });
  return !lastWriteError_;
}

std::optional<PropertyListValue> UserDefaults::object(const std::string& key) const {
  std::lock_guard lock(mutex_);
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  return std::nullopt;
}

template <typename T>
std::optional<T> UserDefaults::typed(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  // get<T> gives a null pointer when the stored kind differs, which reads as absent.
  if (const T* value = it->second.get<T>()) return *value;
  return std::nullopt;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
  return typed<std::string>(key);
}
std::optional<bool> UserDefaults::boolean(const std::string& key) const { return typed<bool>(key); }
std::optional<std::int64_t> UserDefaults::integer(const std::string& key) const {
  return typed<std::int64_t>(key);
}
std::optional<double> UserDefaults::doubleValue(const std::string& key) const {
  // Integers are tried first. Those above 2^53 in magnitude lose precision as double.
  if (auto integral = typed<std::int64_t>(key)) return static_cast<double>(*integral);
  return typed<double>(key);
}
std::optional<Data> UserDefaults::data(const std::string& key) const { return typed<Data>(key); }
std::optional<Date> UserDefaults::date(const std::string& key) const { return typed<Date>(key); }
std::optional<PropertyListArray> UserDefaults::array(const std::string& key) const {
  return typed<PropertyListArray>(key);
}
std::optional<PropertyListDictionary> UserDefaults::dictionary(const std::string& key) const {
  return typed<PropertyListDictionary>(key);
}

bool UserDefaults::set(const std::string& key, PropertyListValue value) {
  // The file holds the values inside {"values": {...}}; what it holds must
  // stay within the depth that reading it accepts.
  constexpr std::size_t kValueDepthLimit = kMaxJsonDepth - kFileEnvelopeDepth;
  // This check runs before taking the lock, so nothing changes and the writer is not woken.
  if (taggedJsonDepth(value, kValueDepthLimit) > kValueDepthLimit) {
    reportMisuse("UserDefaults",
                 "the value for \u201c" + key + "\u201d is nested too deeply to be stored");
    return false;
  }
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  // The same value again changes nothing on disk, unless a write is owed.
  if (it != values_.end() && it->second == value && !lastWriteError_) return true;
  values_.insert_or_assign(key, std::move(value));
  changedLocked();
  return true;
}

void UserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  // erase() returning 0 means the key was absent; no write is scheduled.
  if (values_.erase(key) == 0) return;
  changedLocked();
}

PropertyListDictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  // A copy, taken under the lock.
  return values_;
}

void UserDefaults::setWriteObserver(WriteObserver observer) {
  std::optional<Error> blocking;
  {
    std::lock_guard lock(mutex_);
    writeObserver_ = observer;
    if (writesBlocked_) blocking = lastWriteError_;
  }
  // The observer runs outside the lock. Only a blocking error is reported here; an ordinary failed
  // write is reported by the writer.
  if (observer && blocking) observer(blocking);
}

void UserDefaults::retryFailedWrite() {
  std::lock_guard lock(mutex_);
  // Nothing happens when writes are blocked or the last write succeeded. Otherwise the counter
  // bump makes the writer write the current values.
  if (lastWriteError_ && !writesBlocked_) changedLocked();
}

std::optional<Error> UserDefaults::lastWriteError() const {
  // Waits for the owed writes so the error reflects them.
  synchronize();
  std::lock_guard lock(mutex_);
  return lastWriteError_;
}

}  // namespace tz
