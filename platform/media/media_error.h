#pragma once

#include <string>

#include "foundation/error.h"

namespace tz {

// Errors of the capture and playback services, in one domain.
struct MediaError {
  static constexpr const char* kDomain = "tz.media";
  enum Code {
    noDevice = 1,           // no camera, microphone or output to use
    deviceUnavailable = 2,  // the device exists but could not be opened
    tapAlreadyInstalled = 3,
    invalidArgument = 4,
    unreadableFile = 5,
    notAnImage = 6,
    emptyFile = 7,
    sessionFailure = 8,
    playbackFailed = 9,
    recognizerUnavailable = 10,
    noActiveConnection = 11,
    noSpeechDetected = 12,
  };

  static Error make(Code code, std::string description) {
    return Error::described(kDomain, code, std::move(description));
  }
};

}  // namespace tz
