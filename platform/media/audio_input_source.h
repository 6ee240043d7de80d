#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

#include "media/audio_buffer.h"

namespace tz {

// Where an audio engine's input comes from: a microphone, a file, a script.
class AudioInputSource {
 public:
  // Interleaved float frames, called on the source's own thread.
  using Deliver = std::function<void(const float* interleaved, std::size_t frames)>;

  virtual ~AudioInputSource() = default;
  // The format delivered; invalid when the source cannot deliver anything.
  virtual AudioFormat format() const = 0;
  // Starts delivering. Throws Error when the input cannot be opened (no
  // device, unreadable file). `ended` runs once after the last samples of a
  // source that has an end.
  virtual void start(Deliver deliver, std::function<void()> ended) = 0;
  // Stops; nothing is delivered once it has returned.
  virtual void stop() = 0;
};

enum class AudioFilePacing { realTime, asFastAsPossible };

// The WAV (or other libsndfile) file at `path`, paced as a live input or as
// fast as it can be read.
std::shared_ptr<AudioInputSource> makeAudioFileInput(std::filesystem::path path,
                                                     AudioFilePacing pacing);
// The machine's default microphone through Qt Multimedia.
std::shared_ptr<AudioInputSource> makeMicrophoneInput();
// $TEZMO_MICROPHONE_SOURCE (a WAV file, in real time) when set, else the
// microphone.
std::shared_ptr<AudioInputSource> makeSystemAudioInput();

}  // namespace tz
