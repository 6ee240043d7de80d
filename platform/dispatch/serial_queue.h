#pragma once

#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace tz {

// A queue that runs work on its own worker thread, one item at a time, first
// in first out. Destruction finishes the queued work, then joins the thread.
class SerialQueue {
 public:
  using Work = std::function<void()>;

  explicit SerialQueue(std::string label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  // Queues `work`. An exception it throws is written to the error stream and
  // the queue goes on with the next item.
  void async(Work work);

  // Runs `fn` on the queue after the work queued before it and returns its
  // result (or rethrows its exception). Called from the queue's own thread it
  // runs `fn` at once instead of waiting for itself.
  template <typename Fn>
  auto sync(Fn fn) -> std::invoke_result_t<Fn&> {
    using Result = std::invoke_result_t<Fn&>;
    if (isCurrent()) return fn();
    std::packaged_task<Result()> task(std::move(fn));
    std::future<Result> future = task.get_future();
    enqueue([&task] { task(); });
    return future.get();
  }

  // True on this queue's worker thread.
  bool isCurrent() const;

  // Blocks until everything queued so far has run.
  void waitUntilIdle();

 private:
  struct Core;
  void enqueue(Work work);

  std::string label_;
  std::shared_ptr<Core> core_;  // shared with the worker, which may outlive us
  std::thread worker_;
};

}  // namespace tz
