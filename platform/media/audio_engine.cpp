/*
 * Turns a source's interleaved frames into fixed-size planar buffers for the node's single tap.
 * The engine wires the source's callbacks to the node's deliver and flush. start calls restart,
 * which resets the frame count, format and partial buffer. Then, on the capture thread, deliver
 * fills the pending buffer and hands each full one to the tap with the frame it began at. When the
 * input ends, flush hands over the last partial buffer. The node's state is guarded by its own
 * mutex, and tap blocks run while it is held.
 */
#include "media/audio_engine.h"

#include <algorithm>

#include "media/media_error.h"

namespace tz {

AudioFormat AudioInputNode::outputFormatForBus(int bus) const {
  if (bus != 0) return {};
  // The format is asked of the source on each call, not cached.
  return source_ ? source_->format() : AudioFormat{};
}

void AudioInputNode::installTap(int bus, std::uint32_t bufferSize,
                                std::optional<AudioFormat> format, TapBlock block) {
  if (bus != 0) {
    throw MediaError::make(MediaError::invalidArgument,
                           "The input node has no bus " + std::to_string(bus) + ".");
  }
  if (bufferSize == 0 || !block) {
    throw MediaError::make(MediaError::invalidArgument, "A tap needs a buffer size and a block.");
  }
  // No format accepts the source's; a given format must equal the source's current one.
  if (format && *format != outputFormatForBus(0)) {
    throw MediaError::make(MediaError::invalidArgument,
                           "A tap's format must be the input's own format.");
  }
  std::lock_guard lock(mutex_);
  if (tap_) {
    throw MediaError::make(MediaError::tapAlreadyInstalled, "Bus 0 already has a tap.");
  }
  // No buffer is allocated yet; deliver allocates one when the first frame arrives.
  tap_ = Tap{bufferSize, std::move(block), std::nullopt, 0};
}

void AudioInputNode::removeTap(int bus) {
  if (bus != 0) return;
  std::lock_guard lock(mutex_);
  tap_.reset();
}

bool AudioInputNode::hasTap(int bus) const {
  std::lock_guard lock(mutex_);
  return bus == 0 && tap_.has_value();
}

void AudioInputNode::restart() {
  std::lock_guard lock(mutex_);
  framesSeen_ = 0;
  format_ = source_ ? source_->format() : AudioFormat{};
  if (tap_) tap_->pending.reset();
}

void AudioInputNode::deliver(const float* interleaved, std::size_t frames) {
  std::lock_guard lock(mutex_);
  const std::uint32_t channels = format_.channelCount;
  std::size_t offset = 0;
  // Each pass fills the pending buffer toward bufferSize, so one chunk can complete several
  // buffers. With bufferSize 1024 and 1500 frames from 0, the first buffer starts at 0 and 476
  // frames wait. A later chunk of 600 frames completes that buffer with 548 frames and starts a
  // new one at frame 2048. With zero channels nothing is copied.
  while (tap_ && offset < frames && channels > 0) {
    Tap& tap = *tap_;
    if (!tap.pending) {
      tap.pending.emplace(format_, tap.bufferSize);
      tap.pendingStart = framesSeen_ + static_cast<std::int64_t>(offset);
    }
    AudioPCMBuffer& buffer = *tap.pending;
    const std::uint32_t filled = buffer.frameLength();
    const std::size_t take = std::min<std::size_t>(frames - offset, tap.bufferSize - filled);
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
      float* plane = buffer.floatChannelData(channel) + filled;
      for (std::size_t i = 0; i < take; ++i)
        plane[i] = interleaved[(offset + i) * channels + channel];
    }
    buffer.setFrameLength(filled + static_cast<std::uint32_t>(take));
    offset += take;
    if (buffer.frameLength() == tap.bufferSize) {
      // The buffer is moved out and pending is cleared before the block runs, so the next frame
      // always starts a fresh buffer.
      AudioPCMBuffer full = std::move(buffer);
      const AudioTime time{tap.pendingStart, format_.sampleRate};
      tap.pending.reset();
      tap.block(full, time);
    }
  }
  // Frames are counted even without a tap, so tap times are measured from the last restart.
  framesSeen_ += static_cast<std::int64_t>(frames);
}

void AudioInputNode::flush() {
  std::lock_guard lock(mutex_);
  // There is nothing to hand over without a tap or with an empty partial buffer.
  if (!tap_ || !tap_->pending || tap_->pending->frameLength() == 0) return;
  AudioPCMBuffer last = std::move(*tap_->pending);
  tap_->pending.reset();
  tap_->block(last, AudioTime{tap_->pendingStart, format_.sampleRate});
}

AudioEngine::AudioEngine() : AudioEngine(makeSystemAudioInput()) {}

AudioEngine::AudioEngine(std::shared_ptr<AudioInputSource> source)
    : inputNode_(std::move(source)) {}

// Stopping here ends the source's deliveries before the node they call into is destroyed.
AudioEngine::~AudioEngine() { stop(); }

void AudioEngine::start() {
  std::lock_guard lock(mutex_);
  if (running_) return;
  try {
    // Thrown inside the try so that the missing-input case also removes the tap.
    if (!inputNode_.source_) throw MediaError::make(MediaError::noDevice, "There is no input.");
    inputNode_.restart();
    // The callback holds the current handler pointer. setInputEndedHandler swaps in a new pointer,
    // so a handler set after start is not seen by the running input.
    auto ended = endedHandler_;
    inputNode_.source_->start(
        [this](const float* samples, std::size_t frames) { inputNode_.deliver(samples, frames); },
        [this, ended] {
          inputNode_.flush();
          if (*ended) (*ended)();
        });
  } catch (...) {
    // A failed start leaves no tap behind for the next attempt to trip on.
    inputNode_.removeTap(0);
    throw;
  }
  // Set only when start did not throw.
  running_ = true;
}

void AudioEngine::stop() {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  // source_ is non-null here, because running_ is set only after start checked it.
  inputNode_.source_->stop();
  running_ = false;
}

bool AudioEngine::isRunning() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void AudioEngine::setInputEndedHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  endedHandler_ = std::make_shared<std::function<void()>>(std::move(handler));
}

}  // namespace tz
