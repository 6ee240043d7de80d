#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "foundation/error.h"
#include "media/audio_input_source.h"

namespace tz {

// A scripted input for tests: push() delivers samples at once on the
// caller's thread while started; end() finishes the input.
class FakeAudioInput : public AudioInputSource {
 public:
  explicit FakeAudioInput(AudioFormat format, std::optional<Error> startError = std::nullopt)
      : format_(format), startError_(std::move(startError)) {}

  AudioFormat format() const override { return format_; }
  void start(Deliver deliver, std::function<void()> ended) override;
  void stop() override;

  bool isStarted() const;
  int startCount() const;
  // Interleaved samples; false when not started.
  bool push(const std::vector<float>& interleaved);
  bool end();

 private:
  AudioFormat format_;
  std::optional<Error> startError_;
  mutable std::mutex mutex_;
  Deliver deliver_;
  std::function<void()> ended_;
  int startCount_ = 0;
};

}  // namespace tz
