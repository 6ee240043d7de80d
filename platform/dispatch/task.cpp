/*
 * Implements the cancellation token and task handle: throwIfCancelled turns a requested stop into
 * CancellationError, and Task's finished flag is set under its mutex and announced on a condition
 * variable that wait blocks on.
 */
#include "dispatch/task.h"

namespace tz {

CancellationError::CancellationError()
    : Error(Error::described(kDomain, 1, "The operation was cancelled.")) {}

void CancellationToken::throwIfCancelled() const {
  if (isCancelled()) throw CancellationError();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> onCancel) const {
  // A default token has no stop source, so nothing is registered and `onCancel` is dropped.
  if (!token_.stop_possible()) return {};
  return CancellationRegistration(
      std::make_unique<CancellationRegistration::Callback>(token_, std::move(onCancel)));
}

Task::Task() : state_(std::make_shared<State>()) {}

bool Task::isFinished() const {
  std::lock_guard lock(state_->mutex);
  return state_->finished;
}

void Task::wait() const {
  std::unique_lock lock(state_->mutex);
  state_->finishedChanged.wait(lock, [this] { return state_->finished; });
}

void Task::markFinished() const {
  {
    std::lock_guard lock(state_->mutex);
    state_->finished = true;
  }
  state_->finishedChanged.notify_all();
}

}  // namespace tz
