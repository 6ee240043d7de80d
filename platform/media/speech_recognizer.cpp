/*
 * SpeechRecognizer finds a model directory for English locales and hands out tasks. Each
 * PocketsphinxTask loads its decoder and decodes audio on its own serial worker, and posts results
 * to the main queue. SpeechAudioBufferRecognitionRequest keeps appended audio and the end marker
 * in a backlog until a task attaches, then passes each one to the listener, which queues it on the
 * worker. Partial hypotheses are posted while decoding; a final result or an error is the last
 * post, and cancelling silences every post still to run.
 */
#include "media/speech_recognizer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "dispatch/main_queue.h"
#include "dispatch/serial_queue.h"
#include "dispatch/weak_guard.h"
#include "media/audio_resampler.h"
#include "media/detail/speech_decoder.h"
#include "media/media_error.h"

namespace tz {
namespace {

constexpr double kDecoderRate = 16000;
// Partial results are looked at after this much new audio.
constexpr std::size_t kPartialEverySamples = 4000;

// Any English: "en", "en_GB", "en-AU", "en_IN.UTF-8". The US-English model
// serves them all; no other language has a model.
bool isEnglish(const std::string& locale) {
  // The language part ends at the first `_`, `-`, `.` or `@`. Example: "en_GB" gives "en", which
  // matches. "eng" has three letters and does not, and neither does an empty locale.
  const std::string language = locale.substr(0, locale.find_first_of("_-.@"));
  return language.size() == 2 && std::tolower(static_cast<unsigned char>(language[0])) == 'e' &&
         std::tolower(static_cast<unsigned char>(language[1])) == 'n';
}

class PocketsphinxTask : public SpeechRecognitionTask,
                         public std::enable_shared_from_this<PocketsphinxTask> {
 public:
  PocketsphinxTask(std::filesystem::path modelDir, bool partials,
                   SpeechRecognizer::ResultHandler handler)
      : modelDir_(std::move(modelDir)), partials_(partials), handler_(std::move(handler)) {}

  void begin(const std::shared_ptr<SpeechAudioBufferRecognitionRequest>& request) {
    request_ = request;
    // load is queued before attach replays the backlog. Because the worker is serial, it runs
    // before any chunk is decoded.
    worker_.async(guardWeak(*this, [](PocketsphinxTask& task) { task.load(); }));
    request->attach(
        guardWeak(*this, [](PocketsphinxTask& task, std::optional<AudioPCMBuffer> chunk) {
          if (task.cancelled_) return;
          // The shared pointer keeps the task alive until the queued chunk is handled.
          task.worker_.async([self = task.shared_from_this(), chunk = std::move(chunk)] {
            if (chunk) {
              self->decode(*chunk);
            } else {
              // An empty chunk is the end-of-audio marker.
              self->complete();
            }
          });
        }));
  }

  SpeechRecognitionTaskState state() const override { return state_; }
  bool isCancelled() const override { return cancelled_; }

  void cancel() override {
    // Cancelling a completed task does nothing. Otherwise cancelled_ makes every later worker step
    // and pending post return early.
    if (state_ == SpeechRecognitionTaskState::completed) return;
    cancelled_ = true;
    state_ = SpeechRecognitionTaskState::canceling;
  }

  void finish() override {
    // Only ends the request's audio. The end marker takes the same path as the chunks and reaches
    // complete() after them.
    if (auto request = request_.lock()) request->endAudio();
  }

  void waitUntilIdle() override { worker_.waitUntilIdle(); }

  // Ends a task that cannot run with `error`, reported on the main queue.
  void reject(const Error& error) { fail(error); }

 private:
  void load() {
    if (cancelled_) return;
    try {
      // If construction throws, decoder_ stays empty, so decode() and complete() do nothing.
      decoder_.emplace(modelDir_);
      state_ = SpeechRecognitionTaskState::running;
    } catch (const Error& error) {
      fail(error);
    }
  }

  void decode(const AudioPCMBuffer& chunk) {
    if (cancelled_ || !decoder_ || done_) return;
    // The resampler takes its format from the first chunk only.
    if (!resampler_) resampler_.emplace(chunk.format(), kDecoderRate);
    const auto samples = resampler_->process(chunk);
    decoder_->process(samples);
    sinceHypothesis_ += samples.size();
    // At 16 kHz, 4000 samples is a quarter second of audio. Empty or unchanged hypotheses are not
    // posted.
    if (partials_ && sinceHypothesis_ >= kPartialEverySamples) {
      sinceHypothesis_ = 0;
      std::string text = decoder_->hypothesis();
      if (!text.empty() && text != lastPartial_) {
        lastPartial_ = text;
        post(SpeechRecognitionResult{{text}, false}, std::nullopt);
      }
    }
  }

  void complete() {
    if (cancelled_ || done_) return;
    if (!decoder_) return;  // a load failure has already been reported
    state_ = SpeechRecognitionTaskState::finishing;
    // Blocks any further decoding and a second completion.
    done_ = true;
    const std::string text = decoder_->finish();
    decoder_.reset();
    // An empty final text is reported as noSpeechDetected rather than as an empty result.
    if (text.empty()) {
      post(std::nullopt, MediaError::make(MediaError::noSpeechDetected, "No speech detected."));
    } else {
      post(SpeechRecognitionResult{{text}, true}, std::nullopt);
    }
  }

  void fail(const Error& error) {
    // After a failure, later chunks and the end marker are ignored.
    done_ = true;
    post(std::nullopt, error);
  }

  void post(std::optional<SpeechRecognitionResult> result, std::optional<Error> error) {
    // A post is the last one when it carries an error or a final result. The state becomes
    // completed only when that post runs, and not if the task was cancelled in the meantime.
    const bool last = error.has_value() || (result && result->isFinal);
    MainQueue::shared().async([self = shared_from_this(), result, error, last] {
      if (self->cancelled_) return;
      if (last) self->state_ = SpeechRecognitionTaskState::completed;
      if (self->handler_) self->handler_(result, error);
    });
  }

  std::filesystem::path modelDir_;
  bool partials_;
  SpeechRecognizer::ResultHandler handler_;
  std::weak_ptr<SpeechAudioBufferRecognitionRequest> request_;
  std::atomic<SpeechRecognitionTaskState> state_ = SpeechRecognitionTaskState::starting;
  std::atomic<bool> cancelled_ = false;
  // Only touched on the worker.
  std::optional<detail::SpeechDecoder> decoder_;
  std::optional<MonoResampler> resampler_;
  std::size_t sinceHypothesis_ = 0;
  std::string lastPartial_;
  bool done_ = false;
  SerialQueue worker_{"speech-recognition"};  // last: finishes before the rest goes
};

}  // namespace

void SpeechAudioBufferRecognitionRequest::append(const AudioPCMBuffer& buffer) {
  // The listener is copied under the lock and called outside it, so it can queue work without
  // holding mutex_.
  Listener listener;
  {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    if (!listener_) {
      // Before a listener attaches, buffers wait in the backlog in arrival order.
      backlog_.emplace_back(buffer);
      return;
    }
    listener = listener_;
  }
  listener(buffer);
}

void SpeechAudioBufferRecognitionRequest::endAudio() {
  Listener listener;
  {
    std::lock_guard lock(mutex_);
    // Ending twice does nothing, and append() ignores buffers after the end.
    if (ended_) return;
    ended_ = true;
    if (!listener_) {
      backlog_.emplace_back(std::nullopt);
      return;
    }
    listener = listener_;
  }
  listener(std::nullopt);
}

void SpeechAudioBufferRecognitionRequest::attach(Listener listener) {
  std::vector<std::optional<AudioPCMBuffer>> backlog;
  {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    backlog.swap(backlog_);
  }
  // The backlog, including an end marker that came early, is replayed in order outside the lock.
  for (auto& chunk : backlog) listener(std::move(chunk));
}

SpeechRecognizer::SpeechRecognizer(std::string localeIdentifier)
    : locale_(std::move(localeIdentifier)) {
  // For a non-English locale modelDirectory_ stays empty, so isAvailable() is false.
  if (isEnglish(locale_)) modelDirectory_ = detail::installedSpeechModelDirectory();
}

bool SpeechRecognizer::isAvailable() const {
  return modelDirectory_ && detail::speechModelInstalled(*modelDirectory_);
}

std::vector<std::string> SpeechRecognizer::supportedLocales() { return {"en_US"}; }

std::shared_ptr<SpeechRecognitionTask> SpeechRecognizer::recognitionTask(
    std::shared_ptr<SpeechAudioBufferRecognitionRequest> request, ResultHandler handler) {
  // Without a request, no partial results are asked for.
  const bool partials = request ? request->shouldReportPartialResults : false;
  auto task = std::make_shared<PocketsphinxTask>(modelDirectory_.value_or(""), partials, handler);
  // The caller always gets a task back. When recognition cannot run, the failure arrives through
  // the handler.
  if (!isAvailable() || !request) {
    // Reported like any other failure, so the task ends completed (unless
    // cancelled before the report arrives).
    task->reject(MediaError::make(MediaError::recognizerUnavailable,
                                  "Speech recognition is not available for " + locale_ + "."));
    return task;
  }
  task->begin(request);
  return task;
}

}  // namespace tz
