/*
 * Runs queued closures on a fixed set of threads sharing one mutex-guarded deque. Each thread
 * takes the front item, counts it in running_ while it runs, and notifies changed_ afterwards, so
 * waitUntilIdle sees an empty deque with nothing running. Threads exit only once stopping_ is set
 * and the deque is drained.
 */
#include "dispatch/worker_pool.h"

#include <algorithm>
#include <string>

#include "foundation/diagnostics.h"

namespace tz {

WorkerPool::WorkerPool(std::size_t threadCount) {
  // A count of zero still gets one thread, so queued work has a thread to run it.
  threadCount = std::max<std::size_t>(threadCount, 1);
  for (std::size_t i = 0; i < threadCount; ++i) threads_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (auto& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::shared() {
  // Never destroyed: its threads may still be busy while the process exits.
  static WorkerPool& pool =
      *new WorkerPool(std::max<std::size_t>(2, std::thread::hardware_concurrency()));
  return pool;
}

void WorkerPool::async(Work work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  changed_.notify_all();
}

void WorkerPool::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::loop() {
  for (;;) {
    Work work;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    try {
      work();
    } catch (const std::exception& e) {
      reportFailure("WorkerPool", std::string("uncaught exception: ") + e.what());
    } catch (...) {
      reportFailure("WorkerPool", "uncaught exception");
    }
    // The closure is destroyed before running_ drops, so what it owns is released before
    // waitUntilIdle can return.
    work = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
    }
    changed_.notify_all();
  }
}

}  // namespace tz
