#include "dispatch/serial_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "foundation/diagnostics.h"

namespace tz {

struct SerialQueue::Core {
  std::string label;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Work> queue;
  bool busy = false;
  bool stopping = false;
  std::thread::id workerId;

  void loop();
};

void SerialQueue::Core::loop() {
  for (;;) {
    Work work;
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return stopping || !queue.empty(); });
      if (queue.empty()) return;  // stopping and drained
      work = std::move(queue.front());
      queue.pop_front();
      busy = true;
    }
    try {
      work();
    } catch (const std::exception& e) {
      reportFailure("SerialQueue", label + ": uncaught exception: " + e.what());
    } catch (...) {
      reportFailure("SerialQueue", label + ": uncaught exception");
    }
    // The closure may own the last reference to the queue's owner; release it
    // before taking the lock again.
    work = nullptr;
    {
      std::lock_guard lock(mutex);
      busy = false;
    }
    changed.notify_all();
  }
}

SerialQueue::SerialQueue(std::string label)
    : label_(std::move(label)), core_(std::make_shared<Core>()) {
  core_->label = label_;
  std::unique_lock lock(core_->mutex);
  worker_ = std::thread([core = core_] { core->loop(); });
  core_->workerId = worker_.get_id();
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(core_->mutex);
    core_->stopping = true;
  }
  core_->changed.notify_all();
  if (!worker_.joinable()) return;
  if (worker_.get_id() == std::this_thread::get_id()) {
    // Released by its own work: the worker finishes the queue on its own.
    worker_.detach();
  } else {
    worker_.join();
  }
}

bool SerialQueue::isCurrent() const {
  std::lock_guard lock(core_->mutex);
  return core_->workerId == std::this_thread::get_id();
}

void SerialQueue::async(Work work) { enqueue(std::move(work)); }

void SerialQueue::enqueue(Work work) {
  // Notify under the lock: once it is released the work may run and release
  // the last owner of this queue, so nothing here may touch it afterwards.
  std::lock_guard lock(core_->mutex);
  core_->queue.push_back(std::move(work));
  core_->changed.notify_all();
}

void SerialQueue::waitUntilIdle() {
  if (isCurrent()) return;
  std::unique_lock lock(core_->mutex);
  core_->changed.wait(lock, [this] { return core_->queue.empty() && !core_->busy; });
}

}  // namespace tz
