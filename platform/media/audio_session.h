#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/error.h"

namespace tz {

enum class AudioSessionCategory { ambient, soloAmbient, playback, record, playAndRecord };
enum class AudioSessionMode { defaultMode, measurement, voiceChat };

// Option bits as the app passes them.
struct AudioSessionCategoryOptions {
  static constexpr std::uint32_t mixWithOthers = 1;
  static constexpr std::uint32_t duckOthers = 2;
  static constexpr std::uint32_t allowBluetooth = 4;
  static constexpr std::uint32_t defaultToSpeaker = 8;
};
struct AudioSessionSetActiveOptions {
  static constexpr std::uint32_t notifyOthersOnDeactivation = 1;
};

// The app's audio session. A desktop has no system audio policy to ask, so
// it keeps what the app asked for (category, mode, options, activation) and
// answers it back; a failure can be set to test the callers' error paths.
class AudioSession {
 public:
  static AudioSession& sharedInstance();

  // Throw the failure set with failNextCalls, leaving the state unchanged.
  void setCategory(AudioSessionCategory category, AudioSessionMode mode, std::uint32_t options);
  void setCategory(AudioSessionCategory category, std::uint32_t options);  // mode kept
  void setActive(bool active, std::uint32_t options = 0);

  AudioSessionCategory category() const;
  AudioSessionMode mode() const;
  std::uint32_t categoryOptions() const;
  bool isActive() const;
  std::uint32_t lastSetActiveOptions() const;

  // Makes every following call throw `error` until cleared with nothing.
  void failNextCalls(std::optional<Error> error);
  // Back to the initial state (solo ambient, default mode, inactive).
  void resetForTesting();

 private:
  void throwIfFailing() const;

  mutable std::mutex mutex_;
  AudioSessionCategory category_ = AudioSessionCategory::soloAmbient;
  AudioSessionMode mode_ = AudioSessionMode::defaultMode;
  std::uint32_t options_ = 0;
  bool active_ = false;
  std::uint32_t activeOptions_ = 0;
  std::optional<Error> failure_;
};

}  // namespace tz
