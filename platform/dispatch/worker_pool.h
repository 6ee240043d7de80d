#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tz {

// A fixed set of worker threads for background work that needs no order.
// Destruction finishes the queued work, then joins the threads.
class WorkerPool {
 public:
  using Work = std::function<void()>;

  explicit WorkerPool(std::size_t threadCount);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // The process-wide pool, one thread per core (at least two).
  static WorkerPool& shared();

  // Queues `work`. An exception it throws is written to the error stream.
  void async(Work work);
  // Blocks until every queued item has finished.
  void waitUntilIdle();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Work> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tz
