#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "dispatch/main_queue.h"
#include "dispatch/worker_pool.h"
#include "foundation/error.h"

namespace tz {

// Thrown by work that stops because its task was cancelled.
class CancellationError : public Error {
 public:
  static constexpr const char* kDomain = "tz.CancellationError";
  CancellationError();
};

// Keeps a cancellation callback registered; unregisters it on destruction.
// Destruction waits for the callback when it is running on another thread, so
// whatever the callback touches may be destroyed right after.
class CancellationRegistration {
 public:
  CancellationRegistration() = default;
  void reset() { callback_.reset(); }

 private:
  friend class CancellationToken;
  using Callback = std::stop_callback<std::function<void()>>;
  explicit CancellationRegistration(std::unique_ptr<Callback> callback)
      : callback_(std::move(callback)) {}
  std::unique_ptr<Callback> callback_;
};

// The side of a task that its work observes. A default token is never
// cancelled.
class CancellationToken {
 public:
  CancellationToken() = default;

  bool isCancelled() const { return token_.stop_requested(); }
  // Throws CancellationError once the task is cancelled.
  void throwIfCancelled() const;

  // Runs `onCancel` once when the task is cancelled, on the cancelling thread
  // (at once, on this thread, when it already is). It must not throw.
  [[nodiscard]] CancellationRegistration onCancel(std::function<void()> onCancel) const;

 private:
  friend class Task;
  explicit CancellationToken(std::stop_token token) : token_(std::move(token)) {}
  std::stop_token token_;
};

// A handle to cancellable work. Copies share the same task. A default task is
// a fresh cancellation source whose token can be handed to any operation.
class Task {
 public:
  Task();

  void cancel() const { state_->source.request_stop(); }
  bool isCancelled() const { return state_->source.stop_requested(); }
  CancellationToken token() const { return CancellationToken(state_->source.get_token()); }

  // True once the work has finished and its result is posted to the main queue.
  bool isFinished() const;
  // Blocks until then. For tests and shutdown; never on the main queue in the app.
  void wait() const;

  // Called by runTask when the work is done.
  void markFinished() const;

 private:
  struct State {
    std::stop_source source;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
  };
  std::shared_ptr<State> state_;
};

// What work produced: its value, or the exception it threw.
template <typename T>
class TaskResult {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  static TaskResult success(Value value) { return TaskResult(std::move(value)); }
  static TaskResult failure(std::exception_ptr error) { return TaskResult(std::move(error)); }

  bool hasValue() const { return std::holds_alternative<Value>(outcome_); }
  // The value, or the stored exception rethrown.
  const Value& value() const& {
    if (!hasValue()) std::rethrow_exception(error());
    return std::get<Value>(outcome_);
  }
  // The value moved out (a chat read may hold megabytes).
  Value value() && {
    if (!hasValue()) std::rethrow_exception(error());
    return std::get<Value>(std::move(outcome_));
  }
  std::exception_ptr error() const {
    return hasValue() ? nullptr : std::get<std::exception_ptr>(outcome_);
  }
  // True when the work stopped with a CancellationError.
  bool isCancellation() const {
    if (hasValue()) return false;
    try {
      std::rethrow_exception(error());
    } catch (const CancellationError&) {
      return true;
    } catch (...) {
      return false;
    }
  }
  // The error's localized description; empty for a value.
  std::string errorDescription() const {
    if (hasValue()) return {};
    try {
      std::rethrow_exception(error());
    } catch (const std::exception& e) {
      return describe(e);
    } catch (...) {
      return "Unknown error";
    }
  }

 private:
  explicit TaskResult(Value value) : outcome_(std::move(value)) {}
  explicit TaskResult(std::exception_ptr error) : outcome_(std::move(error)) {}
  std::variant<Value, std::exception_ptr> outcome_;
};

// Runs `work(token)` on `executor` (anything with async(std::function<void()>):
// a WorkerPool, a SerialQueue) and then `completion(result)` once on the main
// queue, whatever the outcome. Cancellation is cooperative: the work sees it
// through its token and usually ends by throwing CancellationError.
template <typename Executor, typename Work, typename Completion>
Task runTaskOn(Executor& executor, Work work, Completion completion) {
  using T = std::invoke_result_t<Work&, const CancellationToken&>;
  Task task;
  executor.async([task, work = std::move(work), completion = std::move(completion)]() mutable {
    auto result = [&] {
      try {
        if constexpr (std::is_void_v<T>) {
          work(task.token());
          return TaskResult<T>::success({});
        } else {
          return TaskResult<T>::success(work(task.token()));
        }
      } catch (...) {
        return TaskResult<T>::failure(std::current_exception());
      }
    }();
    MainQueue::shared().async(
        [completion = std::move(completion), result = std::move(result)]() mutable {
          completion(std::move(result));
        });
    task.markFinished();
  });
  return task;
}

// runTaskOn the shared worker pool.
template <typename Work, typename Completion>
Task runTask(Work work, Completion completion) {
  return runTaskOn(WorkerPool::shared(), std::move(work), std::move(completion));
}

}  // namespace tz
