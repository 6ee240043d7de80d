/*
 * Keeps the app's requested audio session settings (category, mode, options, activation) in one
 * process-wide object guarded by a mutex, and returns them to readers. Each setter takes the lock
 * and first throws any failure installed by failNextCalls, so a failed call leaves every field as
 * it was. resetForTesting restores the initial values and clears the failure under the same lock.
 */
#include "media/audio_session.h"

namespace tz {

AudioSession& AudioSession::sharedInstance() {
  // A function-local static is constructed once, on the first call, with initialization that is
  // safe across threads, and every caller gets the same object.
  static AudioSession session;
  return session;
}

void AudioSession::throwIfFailing() const {
  // Throws a copy and keeps failure_, so every later setter keeps throwing until failNextCalls is
  // given an empty optional or resetForTesting runs.
  if (failure_) throw *failure_;
}

void AudioSession::setCategory(AudioSessionCategory category, AudioSessionMode mode,
                               std::uint32_t options) {
  std::lock_guard lock(mutex_);
  throwIfFailing();
  category_ = category;
  mode_ = mode;
  options_ = options;
}

void AudioSession::setCategory(AudioSessionCategory category, std::uint32_t options) {
  std::lock_guard lock(mutex_);
  throwIfFailing();
  category_ = category;
  options_ = options;
}

void AudioSession::setActive(bool active, std::uint32_t options) {
  std::lock_guard lock(mutex_);
  throwIfFailing();
  active_ = active;
  activeOptions_ = options;
}

AudioSessionCategory AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

AudioSessionMode AudioSession::mode() const {
  std::lock_guard lock(mutex_);
  return mode_;
}

std::uint32_t AudioSession::categoryOptions() const {
  std::lock_guard lock(mutex_);
  return options_;
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

std::uint32_t AudioSession::lastSetActiveOptions() const {
  std::lock_guard lock(mutex_);
  return activeOptions_;
}

void AudioSession::failNextCalls(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(error);
}

void AudioSession::resetForTesting() {
  std::lock_guard lock(mutex_);
  category_ = AudioSessionCategory::soloAmbient;
  mode_ = AudioSessionMode::defaultMode;
  options_ = 0;
  active_ = false;
  activeOptions_ = 0;
  failure_.reset();
}

}  // namespace tz
