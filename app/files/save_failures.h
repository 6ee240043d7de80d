#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/files/files.h"
#include "combine/observable_object.h"
#include "combine/published.h"
#include "dispatch/main_queue.h"
#include "dispatch/task.h"
#include "foundation/error.h"
#include "foundation/user_defaults.h"

namespace tz {

// What a save of the user's data was for.
enum class SavedData { chat, chatList, attachment, settings, dataFolder, permissions };

// A save of the user's data that failed, with the system's error.
struct SaveFailure {
  SavedData what = SavedData::chat;
  Error error;

  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};

// The saves still owed: how many of each kind (a chat file, the chat list,
// a settings file count one each), and why the first of them failed.
struct OwedSaves {
  std::map<SavedData, int> counts;
  Error reason;

  friend bool operator==(const OwedSaves&, const OwedSaves&) = default;
};

// True for the errors of a disk without room: no space, or the quota used up.
bool isNoRoomError(const Error& error);

// The saves of the user's data that failed, for the screen to show, and the
// writes they still owe.
//
// Writes through guarded() files and the writes of watched user defaults
// report here. A failed file write keeps its bytes, and reading that file
// gives them. A photo's failed write is left to the screen that attached it,
// which drops the photo and says so every time: it is neither kept nor
// reported here. What is owed, files and defaults alike, is written again
// after the next write that goes through, at retry(), and on a worker while
// anything is owed: kRetryAtRestDelay after the first failure, then after
// pauses that double up to kLongestRetryDelay, until nothing is owed. A later
// write or
// removal of the same file replaces what is owed.
//
// `report` is the data folder's lock that could not be taken, else a failure
// whose save is still owed (a chat's before the chat list's, before the
// settings', before the permission answers'; the newest of a kind), or,
// when none is owed, the newest failure not followed by a save that went
// through. `owed` sums up what is owed. All members may be called from any
// thread; `report` and `owed` change on the main queue.
class SaveFailures : public ObservableObject, public std::enable_shared_from_this<SaveFailures> {
 public:
  // Seconds from the first failure to the first retry on its own; each
  // retry that leaves saves owed doubles the pause, up to the longest.
  static constexpr double kRetryAtRestDelay = 5;
  static constexpr double kLongestRetryDelay = 60;

  static std::shared_ptr<SaveFailures> make();

  // The failure to show; nothing once every save has gone through.
  const Published<std::optional<SaveFailure>>& report() const { return report_; }
  // What is owed, for the screen; nothing once every owed save went through.
  const Published<std::optional<OwedSaves>>& owed() const { return owed_; }
  // What is owed at this moment.
  std::optional<OwedSaves> owedNow() const;

  // `files` whose writes and removals report here; `what` names what every
  // one of their files holds, else the path tells (a chat, the chat list or a
  // photo).
  Files guarded(Files files, std::optional<SavedData> what = std::nullopt);
  // The failed writes of `defaults`, the last one before this call included,
  // report here; retry() writes them again.
  void watch(const std::shared_ptr<UserDefaults>& defaults);
  // A failure that owes no write (the lock of the data folder at start).
  void record(SavedData what, const Error& error);
  // Every owed save again, now; blocks until they are done.
  void retry();
  // Every owed save again on a worker; `completion` runs on the main queue
  // once they are done.
  void retryInBackground(std::function<void()> completion);
  // Blocks until the retries running on a worker are done (tests, exit).
  void waitForRetries() const;

 private:
  struct Entry {
    SaveFailure failure;
    std::uint64_t order = 0;
    std::optional<Data> owed;                    // bytes of a file write still owed
    std::function<void(const Data&)> writeOwed;  // writes them where they belong
    bool owesDefaults = false;
  };

  SaveFailures() = default;
  void writeThrough(const Files& inner, const Data& data, const URLRepresantable& target,
                    SavedData what);
  void failed(const std::string& key, Entry entry);
  // A save that went through: its entry goes, and so do the entries that owe nothing.
  void saved(const std::string& key);
  void removed(const std::string& key);
  std::optional<Data> owedBytes(const std::string& key) const;
  // Writes the owed file bytes; with writeMutex_ held.
  void writeOwedFiles();
  std::vector<std::shared_ptr<UserDefaults>> owingDefaults() const;
  void defaultsWritten(const std::string& key, const std::optional<Error>& error);
  std::optional<SaveFailure> currentLocked() const;
  std::optional<OwedSaves> owedLocked() const;
  bool owesLocked() const;
  // With mutex_ held: `report` and `owed` are brought up to date on the main
  // queue.
  void publishLocked();
  // With mutex_ held: the next retry at rest, unless one is due or running.
  void scheduleRetryAtRestLocked();
  void retryAtRest();
  void retriedAtRest();

  std::mutex writeMutex_;  // one guarded write at a time, retries included
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::uint64_t nextOrder_ = 0;
  ScheduledWork retryTimer_;  // the next retry at rest
  bool retryRunning_ = false;
  double retryDelay_ = kRetryAtRestDelay;
  std::vector<Task> retries_;
  std::vector<std::pair<std::string, std::weak_ptr<UserDefaults>>> watched_;
  Published<std::optional<SaveFailure>> report_{this, std::nullopt};
  Published<std::optional<OwedSaves>> owed_{this, std::nullopt};
};

}  // namespace tz
