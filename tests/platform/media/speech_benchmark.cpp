// The recogniser's real-time factor: seconds of work per second of speech,
// fed from the microphone's file input as fast as it reads. The resampling
// of the same audio alone is measured in the same run as the floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <future>

#include "dispatch/main_queue.h"
#include "media/audio_engine.h"
#include "media/audio_resampler.h"
#include "media/main_queue_waiting.h"
#include "media/speech_recognizer.h"
#include "spoken_audio.h"
#include "temporary_folder.h"

namespace tz {
namespace {

const char* kSpeech =
    "please call my mother at seven o'clock tomorrow morning. i would like to order a large "
    "pizza with cheese. what is the weather like today in new york";

struct SpokenFile {
  testing::TemporaryFolder folder;
  std::filesystem::path wav = folder / "speech.wav";
  double seconds = 0;
  bool ok = testing::speakToWav(kSpeech, wav);
};

SpokenFile& spoken() {
  static SpokenFile file;
  return file;
}

// Runs the file through the engine; `onBuffer` gets every 2048-frame buffer.
double feedSeconds(const std::function<void(const AudioPCMBuffer&)>& onBuffer,
                   const std::function<void()>& onEnd) {
  AudioEngine engine(makeAudioFileInput(spoken().wav, AudioFilePacing::asFastAsPossible));
  const AudioFormat format = engine.inputNode().outputFormatForBus(0);
  std::int64_t frames = 0;
  engine.inputNode().installTap(0, 2048, format,
                                [&](const AudioPCMBuffer& buffer, const AudioTime&) {
                                  frames += buffer.frameLength();
                                  onBuffer(buffer);
                                });
  std::promise<void> ended;
  engine.setInputEndedHandler([&] {
    onEnd();
    ended.set_value();
  });
  engine.start();
  ended.get_future().wait();
  engine.stop();
  return static_cast<double>(frames) / format.sampleRate;
}

void ResamplingOnly(benchmark::State& state) {
  if (!spoken().ok) return state.SkipWithError("espeak-ng is missing");
  double audio = 0;
  for (auto _ : state) {
    std::optional<MonoResampler> resampler;
    std::size_t samples = 0;
    audio = feedSeconds(
        [&](const AudioPCMBuffer& buffer) {
          if (!resampler) resampler.emplace(buffer.format(), 16000);
          samples += resampler->process(buffer).size();
        },
        [] {});
    benchmark::DoNotOptimize(samples);
  }
  state.counters["audio_seconds"] = audio;
  state.counters["real_time_factor"] =
      benchmark::Counter(audio * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResamplingOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void RecognitionOfSpokenEnglish(benchmark::State& state) {
  if (!spoken().ok) return state.SkipWithError("espeak-ng is missing");
  MainQueue::shared().useRealClock();
  double audio = 0;
  std::string heard;
  for (auto _ : state) {
    SpeechRecognizer recognizer("en_US");
    auto request = std::make_shared<SpeechAudioBufferRecognitionRequest>();
    bool done = false;
    auto task = recognizer.recognitionTask(request,
                                           [&](const std::optional<SpeechRecognitionResult>& result,
                                               const std::optional<Error>& error) {
                                             if (error || (result && result->isFinal)) done = true;
                                             if (result && result->isFinal)
                                               heard = result->bestTranscription.formattedString;
                                           });
    audio = feedSeconds([&](const AudioPCMBuffer& buffer) { request->append(buffer); },
                        [&] { request->endAudio(); });
    testing::drainMainQueueUntil([&] { return done; }, std::chrono::seconds(600));
  }
  state.counters["audio_seconds"] = audio;
  // Seconds of work per second of audio (lower is faster).
  state.counters["real_time_factor"] =
      benchmark::Counter(audio * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  std::printf("heard: %s\n", heard.c_str());
}
BENCHMARK(RecognitionOfSpokenEnglish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace tz
