#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "media/audio_buffer.h"

namespace tz {

struct SpeechTranscription {
  std::string formattedString;
  friend bool operator==(const SpeechTranscription&, const SpeechTranscription&) = default;
};

struct SpeechRecognitionResult {
  SpeechTranscription bestTranscription;
  bool isFinal = false;
};

// Audio handed to a recognition task as it is captured. append() may be
// called on any thread (an audio tap's); audio appended before the task
// exists is kept for it.
class SpeechAudioBufferRecognitionRequest {
 public:
  bool shouldReportPartialResults = true;
  bool requiresOnDeviceRecognition = false;  // always on the device here

  void append(const AudioPCMBuffer& buffer);
  // No more audio: the task gives its final result.
  void endAudio();

  // For the recognition task: receives the chunks (nothing: end of audio).
  using Listener = std::function<void(std::optional<AudioPCMBuffer>)>;
  void attach(Listener listener);

 private:
  std::mutex mutex_;
  std::vector<std::optional<AudioPCMBuffer>> backlog_;
  Listener listener_;
  bool ended_ = false;
};

enum class SpeechRecognitionTaskState { starting, running, finishing, canceling, completed };

// One recognition: the audio is decoded on its own worker; results go to the
// handler on the main queue.
class SpeechRecognitionTask {
 public:
  virtual ~SpeechRecognitionTask() = default;
  virtual SpeechRecognitionTaskState state() const = 0;
  virtual bool isCancelled() const = 0;
  // Stops at once; no result or error is delivered after it.
  virtual void cancel() = 0;
  // Ends the audio; the final result follows.
  virtual void finish() = 0;
  // Blocks until the audio handed so far has been decoded and its results
  // posted. For tests and shutdown; never on the main queue in the app.
  virtual void waitUntilIdle() = 0;
};

// Offline speech-to-text for one locale, over pocketsphinx and its model.
class SpeechRecognizer {
 public:
  // Partial results, then one final result, or one error; on the main queue.
  using ResultHandler = std::function<void(const std::optional<SpeechRecognitionResult>&,
                                           const std::optional<Error>&)>;

  // Locale identifiers like "en_US" or "en-GB"; every English locale uses the
  // US-English model, found in $TEZMO_SPEECH_MODEL_DIR, else where the
  // package installs it.
  explicit SpeechRecognizer(std::string localeIdentifier);

  const std::string& localeIdentifier() const { return locale_; }
  // False for a language without a model, or when the model is not installed.
  bool isAvailable() const;
  // The locale of the model; every other English locale is served by it too.
  static std::vector<std::string> supportedLocales();

  // Starts decoding the request's audio. An unavailable recogniser reports
  // Error(MediaError::recognizerUnavailable) to the handler.
  std::shared_ptr<SpeechRecognitionTask> recognitionTask(
      std::shared_ptr<SpeechAudioBufferRecognitionRequest> request, ResultHandler handler);

 private:
  std::string locale_;
  std::optional<std::filesystem::path> modelDirectory_;
};

}  // namespace tz
