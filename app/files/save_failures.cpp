/*
 * Keeps the failed saves in entries_ and publishes from them the failure to show and the summary
 * of what is owed. Entries are keyed by path for file writes and removals, by "defaults:" plus the
 * file for watched defaults, and by "recorded:" plus the kind for records. guarded() wraps a Files
 * record: writes go through writeThrough under writeMutex_, a failed write keeps its bytes for
 * reads and retries, and a success clears entries. Every change passes through failed(), saved()
 * or removed() under mutex_. These republish on the main queue and start or stop a retry timer
 * whose pause doubles.
 */
#include "app/files/save_failures.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <tuple>
#include <utility>

#include "dispatch/main_queue.h"
#include "dispatch/weak_guard.h"
#include "foundation/file_manager.h"

namespace tz {
namespace {

// The folder of the attachment files in the documents folder.
constexpr const char* kAttachmentFolder = "attachment";
constexpr const char* kMetasFileName = "metas.json";

SavedData savedDataAt(const std::filesystem::path& path) {
  // A file directly inside a folder named attachment is a photo. This test runs before the
  // metas.json name, so such a file is never taken for the chat list.
  if (path.parent_path().filename() == kAttachmentFolder) return SavedData::attachment;
  if (path.filename() == kMetasFileName) return SavedData::chatList;
  return SavedData::chat;
}

// When the path throws, the guarded lambdas skip tracking and hand the target to the inner
// operation, which refuses it itself.
std::optional<std::filesystem::path> localPathOf(const URLRepresantable& target) {
  try {
    return target.localPath();
  } catch (const std::exception&) {
    return std::nullopt;  // refused by the files themselves
  }
}

Error asError(const std::exception& failure) {
  if (const auto* error = dynamic_cast<const Error*>(&failure)) return *error;
  // A non-Error exception is kept with its what() text, code 0, so it can still be compared and
  // shown.
  return Error::described("SaveFailures", 0, failure.what());
}

// An entry owes a save when it keeps file bytes or stands for a failed defaults write.
bool owes(const auto& entry) { return entry.owed || entry.owesDefaults; }

// The lock not taken comes first (nothing retries it), then what still owes
// a save, then the user's chats before the rest (the order of SavedData), then
// the newest.
auto rank(const auto& entry) {
  const bool lock = entry.failure.what == SavedData::dataFolder;
  // Tuples compare left to right, so a higher rank wins. Example: an owed chat failure of order 3
  // gives (false,true,0,3) and an owed settings failure of order 9 gives (false,true,-3,9); the
  // chat wins on the negated kind before order is looked at.
  return std::make_tuple(lock, owes(entry), -static_cast<int>(entry.failure.what), entry.order);
}

const auto* firstRanked(const auto& entries, bool owingOnly) {
  // The result points into the map, so it is only usable while mutex_ stays held.
  const typename std::decay_t<decltype(entries)>::mapped_type* shown = nullptr;
  for (const auto& [key, entry] : entries) {
    if (owingOnly && !owes(entry)) continue;
    if (!shown || rank(entry) > rank(*shown)) shown = &entry;
  }
  return shown;
}

}  // namespace

bool isNoRoomError(const Error& error) {
  return error.domain() == FileManager::kErrorDomain &&
         (error.code() == ENOSPC || error.code() == EDQUOT);
}

std::shared_ptr<SaveFailures> SaveFailures::make() {
  return std::shared_ptr<SaveFailures>(new SaveFailures());
}

Files SaveFailures::guarded(Files inner, std::optional<SavedData> what) {
  std::weak_ptr<SaveFailures> weak = weakOf(*this);
  auto whatIsAt = [what](const std::filesystem::path& path) {
    return what.value_or(savedDataAt(path));
  };
  Files files = inner;
  files.readData = [weak, inner](const URLRepresantable& target) {
    const auto path = localPathOf(target);
    if (auto self = weak.lock(); self && path) {
      // A file whose write is owed reads back the kept bytes rather than whatever is on disk.
      if (auto owed = self->owedBytes(path->string())) return *owed;
    }
    return inner.readData(target);
  };
  files.writeData = [weak, inner, whatIsAt](const Data& data, const URLRepresantable& target) {
    auto self = weak.lock();
    const auto path = localPathOf(target);
    // Without a live SaveFailures or a path, the write passes straight through and nothing is
    // recorded.
    if (!self || !path) return inner.writeData(data, target);
    self->writeThrough(inner, data, target, whatIsAt(*path));
  };
  files.removeData = [weak, inner, whatIsAt](const URLRepresantable& target) {
    auto self = weak.lock();
    const auto path = localPathOf(target);
    if (!self || !path) return inner.removeData(target);
    // Holding writeMutex_ keeps a removal from interleaving with a write or with a retry of owed
    // bytes.
    std::lock_guard writing(self->writeMutex_);
    try {
      inner.removeData(target);
    } catch (const std::exception& failure) {
      // Shown like a failed write; the removal is asked for again by the
      // next delete, not owed.
      Entry entry;
      entry.failure = {whatIsAt(*path), asError(failure)};
      self->failed(path->string(), std::move(entry));
      throw;
    }
    // Only this path's entry goes, so bytes owed for a deleted file are not written back by a
    // later retry.
    self->removed(path->string());
  };
  return files;
}

void SaveFailures::writeThrough(const Files& inner, const Data& data,
                                const URLRepresantable& target, SavedData what) {
  const std::filesystem::path path = target.localPath();
  std::lock_guard writing(writeMutex_);
  try {
    inner.writeData(data, target);
  } catch (const std::exception& failure) {
    // A photo that was not saved is not attached, and its screen says so.
    if (what == SavedData::attachment) throw;
    Entry entry;
    entry.failure = {what, asError(failure)};
    entry.owed = data;
    // The retry writes through inner rather than the guarded record, so it never re-enters
    // writeThrough and never takes writeMutex_ a second time.
    entry.writeOwed = [inner, target](const Data& bytes) { inner.writeData(bytes, target); };
    failed(path.string(), std::move(entry));
    throw;
  }
  // On success, this path's entry and every entry that owes nothing go first; then the owed files
  // and the owing defaults are tried again.
  saved(path.string());
  writeOwedFiles();
  for (const auto& defaults : owingDefaults()) defaults->retryFailedWrite();
}

void SaveFailures::writeOwedFiles() {
  // Owed entries are copied under mutex_ and written without it, because failed() and saved() take
  // mutex_ for each one.
  std::vector<std::pair<std::string, Entry>> owed;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, entry] : entries_) {
      if (entry.owed) owed.emplace_back(key, entry);
    }
  }
  for (auto& [key, entry] : owed) {
    try {
      entry.writeOwed(*entry.owed);
    } catch (const std::exception& failure) {
      // The entry keeps its kind and bytes but takes the new error and, through failed(), a new
      // order that makes it the newest.
      entry.failure.error = asError(failure);
      failed(key, std::move(entry));
      continue;
    }
    saved(key);
  }
}

void SaveFailures::watch(const std::shared_ptr<UserDefaults>& defaults) {
  // Every defaults without a file shares the one key made from the prefix alone.
  const std::string key = "defaults:" + (defaults->file() ? defaults->file()->string() : "");
  {
    std::lock_guard lock(mutex_);
    watched_.emplace_back(key, defaults);
  }
  std::weak_ptr<SaveFailures> weak = weakOf(*this);
  // The observer holds only a weak pointer, so a defaults object that keeps it does not keep this
  // object alive.
  defaults->setWriteObserver([weak, key](const std::optional<Error>& error) {
    if (auto self = weak.lock()) self->defaultsWritten(key, error);
  });
  // A write that failed before the watch (the settings' first values) is owed too.
  if (auto error = defaults->lastWriteError()) defaultsWritten(key, *error);
}

void SaveFailures::defaultsWritten(const std::string& key, const std::optional<Error>& error) {
  if (!error) {
    saved(key);
    // Room again: the files owed go too.
    std::lock_guard writing(writeMutex_);
    writeOwedFiles();
    return;
  }
  Entry entry;
  entry.failure = {SavedData::settings, *error};
  entry.owesDefaults = true;
  failed(key, std::move(entry));
}

void SaveFailures::record(SavedData what, const Error& error) {
  Entry entry;
  entry.failure = {what, error};
  // One key per kind: a second record of the same kind replaces the first. Because a record owes
  // nothing, the next save that goes through clears it.
  failed("recorded:" + std::to_string(static_cast<int>(what)), std::move(entry));
}

void SaveFailures::retry() {
  {
    std::lock_guard writing(writeMutex_);
    // writeMutex_ is released before the defaults are retried, since only file writes use it.
    writeOwedFiles();
  }
  for (const auto& defaults : owingDefaults()) {
    defaults->retryFailedWrite();
    defaults->synchronize();
  }
}

void SaveFailures::retryInBackground(std::function<void()> completion) {
  std::weak_ptr<SaveFailures> weak = weakOf(*this);
  Task task = runTask(
      [weak](const CancellationToken&) {
        if (auto self = weak.lock()) self->retry();
      },
      [completion = std::move(completion)](TaskResult<void>) {
        if (completion) completion();
      });
  std::lock_guard lock(mutex_);
  // Finished tasks are pruned on each new retry, so retries_ holds only recent tasks.
  std::erase_if(retries_, [](const Task& done) { return done.isFinished(); });
  retries_.push_back(std::move(task));
}

void SaveFailures::waitForRetries() const {
  std::vector<Task> running;
  {
    std::lock_guard lock(mutex_);
    // The tasks are waited on from a copy, outside mutex_, because a running retry takes mutex_ in
    // failed() and saved().
    running = retries_;
  }
  for (const Task& task : running) task.wait();
}

std::vector<std::shared_ptr<UserDefaults>> SaveFailures::owingDefaults() const {
  std::vector<std::shared_ptr<UserDefaults>> owing;
  std::lock_guard lock(mutex_);
  for (const auto& [key, weak] : watched_) {
    auto entry = entries_.find(key);
    // Only watched defaults whose entry still owes are returned; expired ones are skipped.
    if (entry == entries_.end() || !entry->second.owesDefaults) continue;
    if (auto defaults = weak.lock()) owing.push_back(std::move(defaults));
  }
  return owing;
}

void SaveFailures::failed(const std::string& key, Entry entry) {
  std::lock_guard lock(mutex_);
  // order rises on every failure, a repeat failure of the same key included, so rank can pick the
  // newest.
  entry.order = ++nextOrder_;
  entries_.insert_or_assign(key, std::move(entry));
  scheduleRetryAtRestLocked();
  publishLocked();
}

void SaveFailures::saved(const std::string& key) {
  std::lock_guard lock(mutex_);
  const std::size_t before = entries_.size();
  std::erase_if(entries_, [&](const auto& item) {
    // Besides the key itself, every entry owing nothing goes, such as a removal failure or a
    // record, the data-folder lock included. Owed entries stay until their own save.
    return item.first == key || (!item.second.owed && !item.second.owesDefaults);
  });
  if (entries_.size() != before) publishLocked();
}

void SaveFailures::removed(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (entries_.erase(key) > 0) publishLocked();
}

std::optional<OwedSaves> SaveFailures::owedNow() const {
  std::lock_guard lock(mutex_);
  return owedLocked();
}

std::optional<Data> SaveFailures::owedBytes(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(key);
  if (entry == entries_.end()) return std::nullopt;
  return entry->second.owed;
}

std::optional<SaveFailure> SaveFailures::currentLocked() const {
  const Entry* shown = firstRanked(entries_, false);
  if (!shown) return std::nullopt;
  return shown->failure;
}

std::optional<OwedSaves> SaveFailures::owedLocked() const {
  const Entry* first = firstRanked(entries_, true);
  if (!first) return std::nullopt;
  // counts start empty and are filled from the owing entries; reason is the top-ranked owing
  // entry's error.
  OwedSaves owed{{}, first->failure.error};
  for (const auto& [key, entry] : entries_) {
    if (owes(entry)) ++owed.counts[entry.failure.what];
  }
  return owed;
}

bool SaveFailures::owesLocked() const { return firstRanked(entries_, true) != nullptr; }

void SaveFailures::publishLocked() {
  if (!owesLocked()) {
    // Nothing owed: no more retries at rest, and the next failure starts
    // again with the shortest pause.
    retryTimer_.cancel();
    retryDelay_ = kRetryAtRestDelay;
  }
  // The block takes its snapshot when it runs on the main queue, so calls queued together settle
  // on the latest state. Unchanged values are not set again.
  MainQueue::shared().async(guardWeak(*this, [](SaveFailures& self) {
    std::optional<SaveFailure> current;
    std::optional<OwedSaves> owed;
    {
      std::lock_guard lock(self.mutex_);
      current = self.currentLocked();
      owed = self.owedLocked();
    }
    if (current != self.report_.value()) self.report_.set(std::move(current));
    if (owed != self.owed_.value()) self.owed_.set(std::move(owed));
  }));
}

void SaveFailures::scheduleRetryAtRestLocked() {
  // Due means a timer was set and has neither run nor been cancelled.
  const bool due = retryTimer_.isValid() && !retryTimer_.hasRun() && !retryTimer_.isCancelled();
  // No second timer while one is pending or a retry runs; retriedAtRest schedules the next one.
  if (retryRunning_ || due || !owesLocked()) return;
  retryTimer_ = MainQueue::shared().asyncAfter(
      retryDelay_, guardWeak(*this, [](SaveFailures& self) { self.retryAtRest(); }));
}

void SaveFailures::retryAtRest() {
  {
    std::lock_guard lock(mutex_);
    // While this flag is set, failures reported by the retry itself do not start another timer.
    retryRunning_ = true;
  }
  retryInBackground(guardWeak(*this, [](SaveFailures& self) { self.retriedAtRest(); }));
}

void SaveFailures::retriedAtRest() {
  std::lock_guard lock(mutex_);
  retryRunning_ = false;
  if (!owesLocked()) return;
  // A disk that stays full is tried less and less often.
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
  scheduleRetryAtRestLocked();
}

}  // namespace tz
