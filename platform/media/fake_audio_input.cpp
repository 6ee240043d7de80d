/*
 * A test audio input: start stores the deliver and ended callbacks under a mutex, and push and end
 * call them on the caller's thread. Each callback is copied out of the lock before it runs, so it
 * may call stop or start without blocking on the mutex.
 */
#include "media/fake_audio_input.h"

namespace tz {

void FakeAudioInput::start(Deliver deliver, std::function<void()> ended) {
  std::lock_guard lock(mutex_);
  ++startCount_;
  if (startError_) throw *startError_;
  deliver_ = std::move(deliver);
  ended_ = std::move(ended);
}

void FakeAudioInput::stop() {
  std::lock_guard lock(mutex_);
  deliver_ = nullptr;
  ended_ = nullptr;
}

bool FakeAudioInput::isStarted() const {
  std::lock_guard lock(mutex_);
  return deliver_ != nullptr;
}

int FakeAudioInput::startCount() const {
  std::lock_guard lock(mutex_);
  return startCount_;
}

bool FakeAudioInput::push(const std::vector<float>& interleaved) {
  Deliver deliver;
  {
    std::lock_guard lock(mutex_);
    deliver = deliver_;
  }
  if (!deliver || format_.channelCount == 0) return false;
  // The frame count is the sample count divided by the channels. With 2 channels, 7 samples give 3
  // frames and the last sample is not counted.
  deliver(interleaved.data(), interleaved.size() / format_.channelCount);
  return true;
}

bool FakeAudioInput::end() {
  std::function<void()> ended;
  {
    std::lock_guard lock(mutex_);
    ended = ended_;
  }
  if (!ended) return false;
  ended();
  return true;
}

}  // namespace tz
