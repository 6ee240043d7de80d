/*
 * Keeps one recursive mutex per object address in a global table, created on first entry and
 * erased when its last user leaves.
 */
#include "utils/swiftui/synchronized.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace tz::detail {

namespace {

struct ObjectLock {
  std::recursive_mutex mutex;
  int users = 0;
};

struct LockTable {
  std::mutex mutex;
  std::unordered_map<const void*, std::unique_ptr<ObjectLock>> locks;
};

LockTable& table() {
  // Allocated and never destroyed, so it remains usable during static destruction.
  static LockTable* locks = new LockTable();
  return *locks;
}

}  // namespace

void enterObjectLock(const void* address) {
  ObjectLock* lock = nullptr;
  {
    LockTable& locks = table();
    std::lock_guard guard(locks.mutex);
    auto& entry = locks.locks[address];
    if (!entry) entry = std::make_unique<ObjectLock>();
    // Counted before the table lock is released, so no exit can erase this entry while the caller
    // waits on its mutex below.
    ++entry->users;
    lock = entry.get();
  }
  lock->mutex.lock();
}

void exitObjectLock(const void* address) {
  LockTable& locks = table();
  std::lock_guard guard(locks.mutex);
  auto found = locks.locks.find(address);
  // An address with no entry is ignored.
  if (found == locks.locks.end()) return;
  found->second->mutex.unlock();
  if (--found->second->users == 0) locks.locks.erase(found);
}

}  // namespace tz::detail
