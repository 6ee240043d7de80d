#pragma once

#include <cstdint>
#include <functional>

#include "media/song_audio_buffer.h"

namespace tz {

// The audio engine song search listens through. start() throws the
// platform's error when the input cannot start.
class SongSearchAudioEngine {
 public:
  // Gets each captured buffer (first channel, float) and the stream
  // position of its first frame; called on the engine's capture thread.
  using TapBlock = std::function<void(const SongAudioBuffer& buffer, double sampleTime)>;

  virtual ~SongSearchAudioEngine() = default;
  // One tap per bus; installing on a bus that has one replaces it.
  virtual void installTap(int bus, std::uint32_t bufferSize, TapBlock block) = 0;
  // Harmless when the bus has no tap.
  virtual void removeTap(int bus) = 0;
  virtual void start() = 0;
  // Harmless when not running.
  virtual void stop() = 0;
};

// The process's audio session. Both calls throw the platform's error.
class SongSearchAudioSession {
 public:
  virtual ~SongSearchAudioSession() = default;
  // Play and record, mixing with others, to the speaker by default.
  virtual void setPlayAndRecordCategory() = 0;
  // Activates or deactivates; deactivating lets other audio resume.
  virtual void setActive(bool active) = 0;
};

}  // namespace tz
