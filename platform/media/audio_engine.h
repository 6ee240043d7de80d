#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "media/audio_buffer.h"
#include "media/audio_input_source.h"

namespace tz {

// The engine's input: its one bus (0) carries the source's audio, and takes
// at most one tap that receives buffers of the requested size.
class AudioInputNode {
 public:
  using TapBlock = std::function<void(const AudioPCMBuffer&, const AudioTime&)>;

  AudioFormat outputFormatForBus(int bus) const;

  // Installs the tap. Throws Error(MediaError::tapAlreadyInstalled) when the
  // bus has one, Error(MediaError::invalidArgument) for another bus, a
  // buffer size of 0 or a format other than the bus's; nothing is installed
  // then. The block runs on the capture thread with full buffers (the last
  // one of an input that ends may be shorter); it must not call the node.
  void installTap(int bus, std::uint32_t bufferSize, std::optional<AudioFormat> format,
                  TapBlock block);
  // Removing a tap that is not there does nothing.
  void removeTap(int bus);
  bool hasTap(int bus) const;

 private:
  friend class AudioEngine;
  struct Tap {
    std::uint32_t bufferSize;
    TapBlock block;
    std::optional<AudioPCMBuffer> pending;
    std::int64_t pendingStart = 0;
  };

  explicit AudioInputNode(std::shared_ptr<AudioInputSource> source) : source_(std::move(source)) {}
  void deliver(const float* interleaved, std::size_t frames);
  void flush();
  void restart();

  std::shared_ptr<AudioInputSource> source_;
  mutable std::recursive_mutex mutex_;
  std::optional<Tap> tap_;
  std::int64_t framesSeen_ = 0;
  AudioFormat format_;  // of the running input
};

// Runs an input source and feeds its node's tap.
class AudioEngine {
 public:
  // Over the system's input (the file in $TEZMO_MICROPHONE_SOURCE, else the
  // microphone).
  AudioEngine();
  explicit AudioEngine(std::shared_ptr<AudioInputSource> source);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  AudioInputNode& inputNode() { return inputNode_; }

  // Starts the input. Throws Error when it cannot be opened (no microphone,
  // unreadable file); the taps are removed then, so a later start can
  // install its own. Starting a running engine does nothing.
  void start();
  void stop();
  bool isRunning() const;

  // Runs on the capture thread after the last buffer of an input that ends;
  // set it before start.
  void setInputEndedHandler(std::function<void()> handler);

 private:
  AudioInputNode inputNode_;
  mutable std::mutex mutex_;
  bool running_ = false;
  std::shared_ptr<std::function<void()>> endedHandler_ = std::make_shared<std::function<void()>>();
};

}  // namespace tz
