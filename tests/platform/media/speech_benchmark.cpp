// The recogniser's real-time factor: seconds of work per second of speech,
// fed from the microphone's file input as fast as it reads. The resampling
// of the same audio alone is measured in the same run as the floor.
//
// Dictation/N: a set of spoken requests (N = 0 as spoken, N = 1 with pink
// noise 20 dB below the voice) through the recogniser as the app runs it,
// beside plain one-pass batch decoding of the same audio (DictationBatch/N):
// CPU seconds per second of speech, the release-to-final latency (the work
// left when the audio ends, the live decoding having kept up) and the word
// accuracy.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <future>
#include <random>

#include "dispatch/main_queue.h"
#include "media/audio_engine.h"
#include "media/audio_resampler.h"
#include "media/detail/speech_decoder.h"
#include "media/main_queue_waiting.h"
#include "media/speech_recognizer.h"
#include "spoken_audio.h"
#include "temporary_folder.h"

namespace tz {
namespace {

// Three sentences spoken once into a single WAV file, which the first two benchmarks share.
const char* kSpeech =
    "please call my mother at seven o'clock tomorrow morning. i would like to order a large "
    "pizza with cheese. what is the weather like today in new york";

// Members are initialised in declaration order: the folder first, then the path inside it, then
// ok, which synthesises into that path. Moving ok above wav would speak to an empty path.
struct SpokenFile {
  testing::TemporaryFolder folder;
  std::filesystem::path wav = folder / "speech.wav";
  double seconds = 0;
  bool ok = testing::speakToWav(kSpeech, wav);
};

// The function-local static synthesises on first use only, and the file lives until the program
// exits.
SpokenFile& spoken() {
  static SpokenFile file;
  return file;
}

// Runs the file through the engine; `onBuffer` gets every 2048-frame buffer.
double feedSeconds(const std::function<void(const AudioPCMBuffer&)>& onBuffer,
                   const std::function<void()>& onEnd) {
  // The file input is not paced to real time, so the timing measures the processing rather than
  // playback.
  AudioEngine engine(makeAudioFileInput(spoken().wav, AudioFilePacing::asFastAsPossible));
  const AudioFormat format = engine.inputNode().outputFormatForBus(0);
  std::int64_t frames = 0;
  // The tap on bus 0 asks for 2048-frame buffers in the node's own format. The frames it delivers
  // give the return value; for example, 441000 frames at 44100 Hz is 10 s.
  engine.inputNode().installTap(0, 2048, format,
                                [&](const AudioPCMBuffer& buffer, const AudioTime&) {
                                  frames += buffer.frameLength();
                                  onBuffer(buffer);
                                });
  std::promise<void> ended;
  // onEnd runs before the promise is fulfilled, so the caller's end-of-audio step has happened by
  // the time feedSeconds returns.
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
          // The resampler is built from the first buffer's format and converts to 16 kHz.
          if (!resampler) resampler.emplace(buffer.format(), 16000);
          samples += resampler->process(buffer).size();
        },
        [] {});
    // Keeps the resampled sample count live so that the resampling loop is not optimised away.
    benchmark::DoNotOptimize(samples);
  }
  state.counters["audio_seconds"] = audio;
  // The value is total audio seconds. kIsRate divides it by elapsed real time and kInvert flips
  // the result, giving seconds of work per second of audio. For example, three 10 s passes taking
  // 0.6 s in total give 30/0.6 = 50, inverted to 0.02.
  state.counters["real_time_factor"] =
      benchmark::Counter(audio * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResamplingOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void RecognitionOfSpokenEnglish(benchmark::State& state) {
  if (!spoken().ok) return state.SkipWithError("espeak-ng is missing");
  // Main-queue timing follows the wall clock for as long as the real recogniser runs.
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
                                             // done marks the end on an error or on a final
                                             // result. Only a final result sets the transcript.
                                             if (error || (result && result->isFinal)) done = true;
                                             if (result && result->isFinal)
                                               heard = result->bestTranscription.formattedString;
                                           });
    audio = feedSeconds([&](const AudioPCMBuffer& buffer) { request->append(buffer); },
                        [&] { request->endAudio(); });
    // The main queue is drained until the handler reports the end, with a bound of 600 seconds.
    testing::drainMainQueueUntil([&] { return done; }, std::chrono::seconds(600));
  }
  state.counters["audio_seconds"] = audio;
  // Seconds of work per second of audio (lower is faster).
  state.counters["real_time_factor"] =
      benchmark::Counter(audio * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Prints the transcript from the last iteration.
  std::printf("heard: %s\n", heard.c_str());
}
BENCHMARK(RecognitionOfSpokenEnglish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// --- Dictation of a set of requests -------------------------------------

const char* kRequests[] = {
    "please call my mother at seven o'clock tomorrow morning",
    "i would like to order a large pizza with cheese",
    "what is the weather like today in new york",
    "remind me to buy milk and bread on the way home",
    "send a message to john saying i will be late for dinner",
    "turn off the lights in the kitchen and lock the front door",
};
// Each request is spoken in both voices, which makes twelve recordings per set.
const char* kVoices[] = {"en-us+edward", "en-us+f3"};

struct Request {
  std::string sentence;
  std::vector<AudioPCMBuffer> buffers;  // 2048 frames each, as a tap hands them
  double seconds = 0;
};

bool speakWithVoice(const std::string& sentence, const std::string& voice,
                    const std::filesystem::path& file) {
  // The process is spawned directly with an argument vector, so the sentence is not parsed by a
  // shell. The args strings must outlive argv.
  std::vector<std::string> args = {"espeak-ng", "-v", voice,         "-s",
                                   "140",       "-w", file.string(), sentence};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Succeeds only if the child was spawned, was reaped, exited normally and returned 0.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The file's samples (mono), with the silence of a press before and a
// release after, and pink noise `snr` dB below the voice (none when 0).
std::vector<float> requestSamples(const std::filesystem::path& wav, double snr, double& rate) {
  auto input = makeAudioFileInput(wav, AudioFilePacing::asFastAsPossible);
  const AudioFormat format = input->format();
  rate = format.sampleRate;
  // 0.3 s of leading silence for the press; at 22050 Hz that is 6615 zeros.
  std::vector<float> samples(static_cast<std::size_t>(0.3 * rate), 0.f);
  std::promise<void> ended;
  input->start(
      [&](const float* interleaved, std::size_t frames) {
        for (std::size_t i = 0; i < frames; ++i) {
          // Only the first channel of each interleaved frame is kept.
          samples.push_back(interleaved[i * format.channelCount]);
        }
      },
      [&] { ended.set_value(); });
  ended.get_future().wait();
  input->stop();
  // 0.6 s of trailing silence for the release.
  samples.resize(samples.size() + static_cast<std::size_t>(0.6 * rate), 0.f);
  // An snr of 0 or below means clean audio; set 0 uses this path.
  if (snr <= 0) return samples;
  double voice = 0;
  std::size_t voiced = 0;
  for (float sample : samples) {
    // Voice power is averaged only over samples above 1e-4 in magnitude, so the silences and
    // pauses do not dilute it. The max with 1 avoids division by zero on all-silent audio.
    if (std::fabs(sample) > 1e-4f) {
      voice += sample * sample;
      ++voiced;
    }
  }
  voice /= std::max<std::size_t>(voiced, 1);
  // The seed is fixed, so every run adds the same noise.
  std::mt19937 random(2026);
  std::normal_distribution<double> white(0, 1);
  std::vector<double> noise(samples.size());
  double b0 = 0, b1 = 0, b2 = 0, power = 0;
  for (double& value : noise) {  // white noise through a three-pole pinking filter
    const double w = white(random);
    // Three leaky sums with different decay rates, plus a direct term, give the coloured noise;
    // power collects its mean square.
    b0 = 0.99765 * b0 + w * 0.0990460;
    b1 = 0.96300 * b1 + w * 0.2965164;
    b2 = 0.57000 * b2 + w * 1.0526913;
    value = b0 + b1 + b2 + w * 0.1848;
    power += value * value;
  }
  power /= static_cast<double>(noise.size());
  // The target noise power is the voice power divided by 10^(snr/10), and the amplitude gain is
  // the square root of its ratio to the noise power. At 20 dB the noise RMS ends up at one tenth
  // of the voice RMS.
  const double gain = std::sqrt(voice / std::pow(10, snr / 10) / power);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] += static_cast<float>(noise[i] * gain);
  }
  return samples;
}

std::vector<Request> makeRequests(double snr) {
  testing::TemporaryFolder folder;
  std::vector<Request> requests;
  for (const char* sentence : kRequests) {
    for (const char* voice : kVoices) {
      // A single file is overwritten for each recording.
      const auto wav = folder / "request.wav";
      // Any failed synthesis empties the whole set, which the benchmarks report as a missing
      // synthesiser.
      if (!speakWithVoice(sentence, voice, wav)) return {};
      double rate = 0;
      const std::vector<float> samples = requestSamples(wav, snr, rate);
      // The duration includes the 0.9 s of padding.
      Request request{sentence, {}, samples.size() / rate};
      // The audio is split into mono buffers of 2048 frames, as a tap delivers them, with a
      // shorter last buffer; 5000 samples give 2048, 2048 and 904.
      for (std::size_t start = 0; start < samples.size(); start += 2048) {
        const auto frames =
            static_cast<std::uint32_t>(std::min<std::size_t>(2048, samples.size() - start));
        AudioPCMBuffer buffer({rate, 1}, frames);
        buffer.setFrameLength(frames);
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(start), frames,
                    buffer.floatChannelData(0));
        request.buffers.push_back(std::move(buffer));
      }
      requests.push_back(std::move(request));
    }
  }
  return requests;
}

const std::vector<Request>& requests(int set) {
  // Both statics are initialised on the first call, whichever set is asked for. Any set other than
  // 0 returns the noisy one.
  static const std::vector<Request> spoken = makeRequests(0);
  static const std::vector<Request> noisy = makeRequests(20);
  return set == 0 ? spoken : noisy;
}

// CPU time of the whole process, so worker threads are counted as well as the calling thread.
double processSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A monotonic wall clock, used for the latencies.
double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Totals over all requests and iterations.
struct Figures {
  double audio = 0, cpu = 0, liveCpu = 0, latencySum = 0, latencyMax = 0, errors = 0, words = 0;
  int requests = 0;

  void add(const std::string& said, const std::string& heard, double seconds, double cpuUsed,
           double live, double latency) {
    audio += seconds;
    cpu += cpuUsed;
    liveCpu += live;
    latencySum += latency;
    latencyMax = std::max(latencyMax, latency);
    const double reference = static_cast<double>(testing::words(said).size());
    // Errors are weighted by the number of reference words, so the reported accuracy is per word
    // rather than a mean per request. A 10-word request at 0.9 and a 5-word one at 0.6 give 3
    // errors in 15 words, or 0.8, not 0.75.
    errors += (1 - testing::wordAccuracy(said, heard)) * reference;
    words += reference;
    ++requests;
  }
  void report(benchmark::State& state, bool live) const {
    state.counters["speech_seconds"] = audio;
    state.counters["cpu_per_speech_second"] = cpu / audio;
    // Live CPU is reported only for the streaming path, since the batch path passes 0.
    if (live) state.counters["live_cpu_per_speech_second"] = liveCpu / audio;
    state.counters["release_to_final_mean_s"] = latencySum / requests;
    state.counters["release_to_final_max_s"] = latencyMax;
    state.counters["word_accuracy"] = 1 - errors / words;
  }
};

// The recogniser as the app runs it: the buffers go in as fast as the worker
// takes them; at the end of the audio ("release") the rest is timed.
void Dictation(benchmark::State& state) {
  const auto& set = requests(static_cast<int>(state.range(0)));
  if (set.empty()) return state.SkipWithError("espeak-ng is missing");
  MainQueue::shared().useRealClock();
  Figures figures;
  for (auto _ : state) {
    for (const Request& spokenRequest : set) {
      SpeechRecognizer recognizer("en_US");
      auto request = std::make_shared<SpeechAudioBufferRecognitionRequest>();
      std::string heard;
      bool done = false;
      // Taken before the task exists, so recogniser and task setup count toward the CPU time.
      const double cpuStart = processSeconds();
      auto task = recognizer.recognitionTask(
          request, [&](const std::optional<SpeechRecognitionResult>& result,
                       const std::optional<Error>& error) {
            if (result && result->isFinal) heard = result->bestTranscription.formattedString;
            done = done || error || (result && result->isFinal);
          });
      for (const AudioPCMBuffer& buffer : spokenRequest.buffers) request->append(buffer);
      // Appending everything and waiting for the worker stands for live decoding that kept up with
      // the audio. The CPU time up to this point is the live share.
      task->waitUntilIdle();
      const double cpuAtRelease = processSeconds();
      const double released = wallSeconds();
      task->finish();
      // After finish, the wait covers only the work left at release, which is the latency.
      task->waitUntilIdle();
      const double latency = wallSeconds() - released;
      const double cpuUsed = processSeconds() - cpuStart;
      // The main queue is drained until the handler reports the end, so that heard is set before
      // it is recorded.
      testing::drainMainQueueUntil([&] { return done; }, std::chrono::seconds(60));
      figures.add(spokenRequest.sentence, heard, spokenRequest.seconds, cpuUsed,
                  cpuAtRelease - cpuStart, latency);
    }
  }
  figures.report(state, true);
}
// Arguments 0 and 1 select the clean and noisy sets. One iteration covers all twelve requests.
BENCHMARK(Dictation)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// Plain one-pass batch decoding of the same requests: the whole audio is
// resampled, then decoded at once after the release.
void DictationBatch(benchmark::State& state) {
  const auto& set = requests(static_cast<int>(state.range(0)));
  if (set.empty()) return state.SkipWithError("espeak-ng is missing");
  Figures figures;
  for (auto _ : state) {
    for (const Request& spokenRequest : set) {
      const double cpuStart = processSeconds();
      // Loading the decoder falls inside the CPU span, but the latency covers only the decode call
      // after release.
      detail::WholeUtteranceDecoder decoder(detail::installedSpeechModelDirectory());
      // All buffers of a request share the first buffer's format.
      MonoResampler resampler(spokenRequest.buffers.front().format(), 16000);
      std::vector<std::int16_t> samples;
      for (const AudioPCMBuffer& buffer : spokenRequest.buffers) {
        const auto part = resampler.process(buffer);
        samples.insert(samples.end(), part.begin(), part.end());
      }
      const double released = wallSeconds();
      const std::string heard = decoder.decode(samples);
      const double latency = wallSeconds() - released;
      const double cpuUsed = processSeconds() - cpuStart;
      figures.add(spokenRequest.sentence, heard, spokenRequest.seconds, cpuUsed, 0, latency);
    }
  }
  figures.report(state, false);
}
BENCHMARK(DictationBatch)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace tz
