/*
 * Exercises speech recognition end to end, plus a mono resampler. A speech synthesizer writes
 * spoken WAV files, an audio engine plays each one through its file input, a tap appends the
 * buffers to a request, and a recognizer's callbacks fill an Outcome. The tests run main-queue
 * work until the outcome holds a final text or an error. Other cases cover silence, locale
 * matching, locales without a model, cancelling before audio arrives, and a resampled tone judged
 * by its length, zero crossings and peak.
 */
#include "media/speech_recognizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <iostream>
#include <numbers>

#include "dispatch/main_queue.h"
#include "media/audio_engine.h"
#include "media/audio_resampler.h"
#include "media/main_queue_waiting.h"
#include "media/media_error.h"
#include "spoken_audio.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// What a recognition reported: non-final texts in arrival order, the final text and any error.
// onMain starts true and can only fall to false, so a single callback off the main queue still
// shows at the end; done() is what the waits poll.
struct Outcome {
  std::vector<std::string> partials;
  std::optional<std::string> final;
  std::optional<Error> error;
  bool onMain = true;
  bool done() const { return final.has_value() || error.has_value(); }
};

// The handler holds a reference to outcome, so the Outcome must outlive every callback of the
// task. An error is stored even when a result arrives with it. A later final result overwrites an
// earlier final text.
SpeechRecognizer::ResultHandler recordInto(Outcome& outcome) {
  return [&outcome](const std::optional<SpeechRecognitionResult>& result,
                    const std::optional<Error>& error) {
    outcome.onMain = outcome.onMain && MainQueue::shared().isCurrent();
    if (error) outcome.error = error;
    if (!result) return;
    if (result->isFinal) {
      outcome.final = result->bestTranscription.formattedString;
    } else {
      outcome.partials.push_back(result->bestTranscription.formattedString);
    }
  };
}

// Feeds a WAV file through the microphone's file input into a recognition.
Outcome recognizeFile(const std::filesystem::path& wav) {
  Outcome outcome;
  SpeechRecognizer recognizer("en_US");
  auto request = std::make_shared<SpeechAudioBufferRecognitionRequest>();
  AudioEngine engine(makeAudioFileInput(wav, AudioFilePacing::asFastAsPossible));
  // Each 2048-frame buffer on bus 0, in the input node's own output format, is appended to the
  // request. The end of the file ends the request's audio, which lets the recognizer reach a final
  // result.
  engine.inputNode().installTap(
      0, 2048, engine.inputNode().outputFormatForBus(0),
      [request](const AudioPCMBuffer& buffer, const AudioTime&) { request->append(buffer); });
  engine.setInputEndedHandler([request] { request->endAudio(); });
  // The task exists before the engine starts, so every tapped buffer goes to a request that
  // already has its task.
  auto task = recognizer.recognitionTask(request, recordInto(outcome));
  engine.start();
  // Results arrive on the main queue, so the wait runs queued work, for at most 300 seconds.
  EXPECT_TRUE(
      testing::drainMainQueueUntil([&] { return outcome.done(); }, std::chrono::seconds(300)));
  engine.stop();
  EXPECT_EQ(task->state(), SpeechRecognitionTaskState::completed);
  return outcome;
}

class SpeechRecognizerTest : public ::testing::Test {
 protected:
  MainQueueTestScope scope_;
  testing::TemporaryFolder folder_;
};

TEST_F(SpeechRecognizerTest, DictatesSpokenEnglishFromTheMicrophonesFileInput) {
  SpeechRecognizer recognizer("en-US");
  ASSERT_TRUE(recognizer.isAvailable()) << "the US-English model is not installed";
  const std::string sentence = "please call my mother at seven o'clock tomorrow morning";
  const auto wav = folder_ / "spoken.wav";
  ASSERT_TRUE(testing::speakToWav(sentence, wav)) << "espeak-ng could not speak";

  const Outcome outcome = recognizeFile(wav);
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  ASSERT_TRUE(outcome.final);
  // Accuracy is only printed; the checks below rest on four key words found as substrings of the
  // final text.
  const double accuracy = testing::wordAccuracy(sentence, *outcome.final);
  std::cout << "[ dictation ] said:  " << sentence << "\n"
            << "[ dictation ] heard: " << *outcome.final << "\n"
            << "[ dictation ] word accuracy: " << accuracy << "\n";
  for (const char* key : {"mother", "seven", "tomorrow", "morning"}) {
    EXPECT_NE(outcome.final->find(key), std::string::npos) << key;
  }
  EXPECT_FALSE(outcome.partials.empty()) << "partial results come before the final one";
  EXPECT_TRUE(outcome.onMain);
}

TEST_F(SpeechRecognizerTest, ARequestShorterThanTheHeldOpeningIsDecodedAtTheEnd) {
  const auto wav = folder_ / "short.wav";
  ASSERT_TRUE(testing::speakToWav("what time is it", wav));
  const Outcome outcome = recognizeFile(wav);
  ASSERT_FALSE(outcome.error) << outcome.error->localizedDescription();
  ASSERT_TRUE(outcome.final);
  EXPECT_NE(outcome.final->find("time"), std::string::npos) << *outcome.final;
}

TEST_F(SpeechRecognizerTest, SilenceEndsWithNoSpeechDetected) {
  SpeechRecognizer recognizer("en_US");
  ASSERT_TRUE(recognizer.isAvailable());
  Outcome outcome;
  auto request = std::make_shared<SpeechAudioBufferRecognitionRequest>();
  // 16000 frames at 16000 Hz on one channel make one second of audio. Because the audio is ended
  // before the task exists, the task starts from a complete request and must finish with
  // noSpeechDetected, not a final text.
  AudioPCMBuffer silence({16000, 1}, 16000);
  silence.setFrameLength(16000);
  request->append(silence);  // before the task: kept for it
  request->endAudio();
  auto task = recognizer.recognitionTask(request, recordInto(outcome));
  ASSERT_TRUE(testing::drainMainQueueUntil([&] { return outcome.done(); }));
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->code(), MediaError::noSpeechDetected);
}

TEST_F(SpeechRecognizerTest, EveryEnglishLocaleUsesTheUsEnglishModel) {
  // Underscore or hyphen, any letter case, a bare language and an encoding suffix are all
  // accepted, and each English region maps to the same model.
  for (const char* locale : {"en_US", "en-US", "en", "en_GB", "en-AU", "EN_ca", "en_IN.UTF-8"}) {
    SCOPED_TRACE(locale);
    EXPECT_TRUE(SpeechRecognizer(locale).isAvailable());
  }
}

TEST_F(SpeechRecognizerTest, ALocaleWithoutAModelIsUnavailable) {
  // Other languages, a one-letter code, a three-letter code and the empty string all find no
  // model.
  for (const char* locale : {"fr_FR", "de-DE", "es", "e", "ena_XX", "nl_BE.UTF-8", ""}) {
    SCOPED_TRACE(locale);
    SpeechRecognizer recognizer(locale);
    EXPECT_FALSE(recognizer.isAvailable());
    Outcome outcome;
    // Even an empty request gets its failure through the handler. The check right after shows the
    // failure is queued rather than called inline, and runUntilIdle then delivers it.
    auto task = recognizer.recognitionTask(std::make_shared<SpeechAudioBufferRecognitionRequest>(),
                                           recordInto(outcome));
    EXPECT_FALSE(outcome.done()) << "reported on the main queue, not inline";
    MainQueue::shared().runUntilIdle();
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code(), MediaError::recognizerUnavailable);
    EXPECT_FALSE(task->isCancelled()) << "a failure, not a cancellation";
    EXPECT_EQ(task->state(), SpeechRecognitionTaskState::completed);
  }
}

TEST_F(SpeechRecognizerTest, ACancelledTaskReportsNothing) {
  const auto wav = folder_ / "spoken.wav";
  ASSERT_TRUE(testing::speakToWav("good morning", wav));
  SpeechRecognizer recognizer("en_US");
  // The same file runs twice. The first task is not cancelled and shows that a result does arrive;
  // the second is cancelled right after creation, before any audio.
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "not cancelled");
    Outcome outcome;
    auto request = std::make_shared<SpeechAudioBufferRecognitionRequest>();
    auto task = recognizer.recognitionTask(request, recordInto(outcome));
    if (cancel) task->cancel();
    AudioEngine engine(makeAudioFileInput(wav, AudioFilePacing::asFastAsPossible));
    engine.inputNode().installTap(
        0, 2048, std::nullopt,
        [request](const AudioPCMBuffer& buffer, const AudioTime&) { request->append(buffer); });
    // The input-ended handler fulfils the promise, so the test thread blocks until the whole file
    // has been appended and the audio ended.
    std::promise<void> ended;
    engine.setInputEndedHandler([&] {
      request->endAudio();
      ended.set_value();
    });
    engine.start();
    ended.get_future().wait();
    engine.stop();
    // The task goes idle first and runUntilIdle then delivers anything it queued, so an absent
    // result is not merely one still in flight.
    task->waitUntilIdle();
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(outcome.done(), !cancel);
    if (cancel) {
      EXPECT_TRUE(outcome.partials.empty());
    }
  }
}

TEST(MonoResamplerTest, KeepsPitchAndDurationAtTheNewRate) {
  struct Case {
    AudioFormat input;
    double outputRate;
  };
  for (const Case& testCase :
       {Case{{22050, 1}, 16000}, Case{{48000, 2}, 16000}, Case{{8000, 1}, 16000}}) {
    SCOPED_TRACE(testCase.input.sampleRate);
    // As many frames as the sample rate make one second, e.g. 22050 frames at 22050 Hz.
    const auto frames = static_cast<std::uint32_t>(testCase.input.sampleRate);  // one second
    AudioPCMBuffer tone(testCase.input, frames);
    tone.setFrameLength(frames);
    for (std::uint32_t c = 0; c < testCase.input.channelCount; ++c) {
      for (std::uint32_t i = 0; i < frames; ++i) {
        // A 440 Hz sine of amplitude 0.5 is written into every channel, so downmixing stereo keeps
        // the same tone.
        tone.floatChannelData(c)[i] = static_cast<float>(
            0.5 * std::sin(2 * std::numbers::pi * 440 * i / testCase.input.sampleRate));
      }
    }
    MonoResampler resampler(testCase.input, testCase.outputRate);
    const auto out = resampler.process(tone);
    // One second at the output rate should give about outputRate samples, within 3.
    EXPECT_NEAR(static_cast<double>(out.size()), testCase.outputRate, 3);
    int crossings = 0;
    // Counts sign changes between neighbouring samples; one second of 440 Hz has 880.
    for (std::size_t i = 1; i < out.size(); ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 880, 4);  // 440 Hz: two crossings a period
    // The peak search skips the first 100 output samples. The peak is checked on a 16-bit scale,
    // where half of full scale is about 16384.
    const auto peak = *std::max_element(out.begin() + 100, out.end());
    EXPECT_NEAR(peak, 0.5 * 32767, 0.05 * 32767);
  }
}

}  // namespace
}  // namespace tz
