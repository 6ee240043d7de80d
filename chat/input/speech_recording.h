#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/audio_input_source.h"
#include "media/audio_session.h"
#include "media/speech_recognizer.h"

namespace tz {

// Where a hold-to-record gesture is: nothing held, recording, or dragged far
// enough upward that lifting the finger cancels.
enum class SpeechRecordingState { idle, recording, cancelling };

// What a recording asks of the recogniser and the audio session.
struct SpeechRecordingConfiguration {
  enum class TaskHint { unspecified, dictation, search, confirmation };

  std::string localeIdentifier;  // the user's current locale
  TaskHint taskHint = TaskHint::unspecified;
  bool shouldReportPartialResults = true;
  bool requiresOnDeviceRecognition = false;
  std::vector<std::string> contextualStrings;
  std::optional<std::string> interactionIdentifier;
  // On start: the category with the mode and options, then activation; on
  // stop or cancel: deactivation with these options.
  AudioSessionCategory sessionCategory = AudioSessionCategory::record;
  AudioSessionMode sessionMode = AudioSessionMode::defaultMode;
  std::uint32_t sessionCategoryOptions = 0;
  std::uint32_t sessionDeactivationOptions =
      AudioSessionSetActiveOptions::notifyOthersOnDeactivation;

  // Dictation in the user's current locale, partial results, record session.
  static SpeechRecordingConfiguration dictation();
};

// The user's current locale for speech, as "en_US": the first of the user's
// languages, "en_US" when none is set.
std::string currentSpeechLocaleIdentifier();

// What a recording runs on.
struct SpeechRecorderServices {
  // The microphone (or the file of $TEZMO_MICROPHONE_SOURCE).
  std::function<std::shared_ptr<AudioInputSource>()> makeInput = makeSystemAudioInput;
  AudioSession* audioSession = &AudioSession::sharedInstance();
  // Audio buffers handed from the tap to the recogniser.
  std::uint32_t bufferSize = 2048;
  // Runs on the main queue when a recording's recognition is over (its final
  // result or its error came), unless it was cancelled first.
  std::function<void()> recognitionEnded;
};

// Records the microphone into a speech recogniser, one recording at a time.
// Results of the running recording, partial and final, reach `onResult` on
// the main queue as the best transcription; results of an earlier recording,
// or of a cancelled one, never do. Failures (no microphone, no model for the
// locale, the audio session) end in no results and are not reported further.
// Main queue only.
class SpeechRecorder {
 public:
  using ResultHandler = std::function<void(const std::string& transcription)>;

  explicit SpeechRecorder(SpeechRecorderServices services = {});
  ~SpeechRecorder();
  SpeechRecorder(const SpeechRecorder&) = delete;
  SpeechRecorder& operator=(const SpeechRecorder&) = delete;

  // Starts a recording (cancelling one that runs).
  void start(const SpeechRecordingConfiguration& configuration, ResultHandler onResult);
  // Ends the audio; the final result follows.
  void stop();
  // Drops the running recording and the final result of a stopped one;
  // nothing more is reported.
  void cancel();
  bool isRecording() const { return recording_ != nullptr; }
  // The recognition of the last recording, for tests; null when none ran.
  std::shared_ptr<SpeechRecognitionTask> lastTask() const { return lastTask_; }

 private:
  struct Recording;
  void endSession(const SpeechRecordingConfiguration& configuration);

  SpeechRecorderServices services_;
  std::shared_ptr<Recording> recording_;
  std::shared_ptr<Recording> finishing_;  // stopped, its final result to come
  std::shared_ptr<SpeechRecognitionTask> lastTask_;
};

}  // namespace tz
