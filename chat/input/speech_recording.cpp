/*
 * Records the microphone into a speech recogniser, one recording at a time. start configures and
 * activates the audio session, creates a recognition request and task, and taps the microphone
 * input into the request. stop ends the audio and moves the recording into finishing_ until its
 * final result arrives; cancel cancels both the finishing and the running recording. The task
 * callback holds the Recording only weakly, so results reach the handler only while recording_ or
 * finishing_ still owns it.
 */
#include "chat/input/speech_recording.h"

#include <utility>

#include "app/resources/localized_string.h"
#include "media/audio_engine.h"

namespace tz {

SpeechRecordingConfiguration SpeechRecordingConfiguration::dictation() {
  SpeechRecordingConfiguration configuration;
  configuration.localeIdentifier = currentSpeechLocaleIdentifier();
  return configuration;
}

std::string currentSpeechLocaleIdentifier() {
  for (const std::string& language : preferredLanguages()) {
    // Empty entries are skipped: languages {"", "fr_FR"} give "fr_FR".
    if (!language.empty()) return language;
  }
  return "en_US";
}

struct SpeechRecorder::Recording {
  SpeechRecordingConfiguration configuration;
  std::unique_ptr<AudioEngine> engine;
  std::shared_ptr<SpeechAudioBufferRecognitionRequest> request;
  std::shared_ptr<SpeechRecognitionTask> task;
};

SpeechRecorder::SpeechRecorder(SpeechRecorderServices services) : services_(std::move(services)) {}

// Cancelling releases both owned recordings, so no callback can deliver results after destruction.
SpeechRecorder::~SpeechRecorder() { cancel(); }

void SpeechRecorder::start(const SpeechRecordingConfiguration& configuration,
                           ResultHandler onResult) {
  // This also drops a stopped recording still awaiting its final result, so only the new recording
  // can report.
  cancel();
  auto recording = std::make_shared<Recording>();
  recording->configuration = configuration;
  // Stored before the session and engine steps, so a failure in them still leaves a recording that
  // stop or cancel can end.
  recording_ = recording;

  if (AudioSession* session = services_.audioSession) {
    try {
      session->setCategory(configuration.sessionCategory, configuration.sessionMode,
                           configuration.sessionCategoryOptions);
      session->setActive(true);
    } catch (const std::exception&) {
      // The recording goes on; a desktop session only records what was asked.
    }
  }

  recording->request = std::make_shared<SpeechAudioBufferRecognitionRequest>();
  recording->request->shouldReportPartialResults = configuration.shouldReportPartialResults;
  recording->request->requiresOnDeviceRecognition = configuration.requiresOnDeviceRecognition;

  // Results reach the handler only while the recorder keeps this recording
  // (running, or stopped and awaiting its final result).
  SpeechRecognizer recognizer(configuration.localeIdentifier);
  std::weak_ptr<Recording> weakRecording = recording;
  recording->task = recognizer.recognitionTask(
      recording->request,
      [weakRecording, onResult = std::move(onResult), ended = services_.recognitionEnded](
          const std::optional<SpeechRecognitionResult>& result, const std::optional<Error>& error) {
        auto current = weakRecording.lock();
        // Returns early when the recorder has released the recording, when recognitionTask has not
        // yet returned its task, or when the task was cancelled.
        if (!current || !current->task || current->task->isCancelled()) return;
        if (result && onResult) onResult(result->bestTranscription.formattedString);
        // Both an error and a final result mark the end, so recognitionEnded runs for either.
        if ((error || (result && result->isFinal)) && ended) ended();
      });
  lastTask_ = recording->task;

  try {
    recording->engine = std::make_unique<AudioEngine>(services_.makeInput());
    AudioInputNode& input = recording->engine->inputNode();
    // The tap holds the request itself, not the recording, so appending audio does not depend on
    // the weak result path.
    auto request = recording->request;
    input.installTap(
        0, services_.bufferSize, input.outputFormatForBus(0),
        [request](const AudioPCMBuffer& buffer, const AudioTime&) { request->append(buffer); });
    recording->engine->start();
  } catch (const std::exception&) {
    // No microphone: the recording holds no audio and ends without results.
    recording->engine.reset();
  }
}

void SpeechRecorder::stop() {
  auto recording = std::move(recording_);
  recording_.reset();
  if (!recording) return;
  if (recording->engine) recording->engine->stop();
  // start creates a request for every recording before any step that can fail, so this is never
  // null here.
  recording->request->endAudio();
  if (recording->task) recording->task->finish();
  endSession(recording->configuration);
  // The task keeps the recording's results coming until its final one.
  finishing_ = recording;
}

void SpeechRecorder::cancel() {
  // The stopped recording is cancelled first, so its final result cannot arrive after cancel.
  if (auto finishing = std::move(finishing_)) {
    finishing_.reset();
    if (finishing->task) finishing->task->cancel();
  }
  auto recording = std::move(recording_);
  recording_.reset();
  if (!recording) return;
  if (recording->task) recording->task->cancel();
  if (recording->engine) recording->engine->stop();
  endSession(recording->configuration);
}

void SpeechRecorder::endSession(const SpeechRecordingConfiguration& configuration) {
  if (AudioSession* session = services_.audioSession) {
    try {
      // Deactivation failures are ignored, as activation failures are in start.
      session->setActive(false, configuration.sessionDeactivationOptions);
    } catch (const std::exception&) {
    }
  }
}

}  // namespace tz
