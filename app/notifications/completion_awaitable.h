#pragma once

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tz {

// Awaits an operation that reports through a completion callback: co_await
// starts it and resumes the coroutine with the value the completion receives,
// on the thread that calls the completion (at once when it completes inside
// the call). A completion that never comes leaves the coroutine suspended.
template <typename T>
class CompletionAwaitable {
 public:
  using Start = std::function<void(std::function<void(T)> completion)>;

  explicit CompletionAwaitable(Start start) : start_(std::move(start)) {}

  bool await_ready() const noexcept { return false; }

  bool await_suspend(std::coroutine_handle<> handle) {
    auto state = state_;
    state->handle = handle;
    start_([state](T value) {
      state->value.emplace(std::move(value));
      if (state->phase.exchange(kDone) == kSuspended) state->handle.resume();
    });
    // Suspend unless the completion has already come.
    int expected = kStarting;
    return state->phase.compare_exchange_strong(expected, kSuspended);
  }

  T await_resume() { return std::move(*state_->value); }

 private:
  static constexpr int kStarting = 0;
  static constexpr int kSuspended = 1;
  static constexpr int kDone = 2;
  struct State {
    std::atomic<int> phase{kStarting};
    std::coroutine_handle<> handle;
    std::optional<T> value;
  };
  Start start_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tz
