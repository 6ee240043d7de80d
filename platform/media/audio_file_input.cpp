/*
 * Plays an audio file as an input source through libsndfile on a worker thread, in chunks of 1024
 * frames. The chunks are paced to the file's sample rate or read as fast as possible. It also
 * picks that file or the microphone from an environment variable. start opens the file on the
 * caller's thread, so open errors throw there. The worker thread's lambda then owns the file
 * handle. stop sets an atomic flag, which the worker checks between chunks and after each sleep,
 * and then joins the worker.
 */
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "media/audio_input_source.h"
#include "media/detail/audio_libraries.h"
#include "media/media_error.h"

namespace tz {
namespace {

constexpr sf_count_t kChunkFrames = 1024;

struct SndFileCloser {
  void operator()(SNDFILE* file) const { detail::sndfile().close(file); }
};
using SndFile = std::unique_ptr<SNDFILE, SndFileCloser>;

// Opens the file for reading; throws a clear Error when it is not audio.
SndFile openAudioFile(const std::filesystem::path& path, SF_INFO& info) {
  detail::requireOpened(detail::sndfile().library, "audio file library (libsndfile)");
  info = {};
  SNDFILE* file = detail::sndfile().open(path.c_str(), SFM_READ, &info);
  if (!file) {
    throw MediaError::make(MediaError::unreadableFile,
                           "The audio file " + path.string() +
                               " could not be read: " + detail::sndfile().strerror(nullptr));
  }
  // Ownership is taken before the format check, so the handle is closed if that check throws.
  SndFile owned(file);
  if (info.channels <= 0 || info.samplerate <= 0) {
    throw MediaError::make(MediaError::unreadableFile,
                           "The audio file " + path.string() + " has no audio format.");
  }
  return owned;
}

class AudioFileInput : public AudioInputSource {
 public:
  AudioFileInput(std::filesystem::path path, AudioFilePacing pacing)
      : path_(std::move(path)), pacing_(pacing) {}
  ~AudioFileInput() override { stop(); }

  AudioFormat format() const override {
    SF_INFO info;
    try {
      // Opens the file on every call just to read its header; the handle closes when the temporary
      // is destroyed. An unreadable file reports an invalid format.
      openAudioFile(path_, info);
    } catch (const Error&) {
      return {};
    }
    return {static_cast<double>(info.samplerate), static_cast<std::uint32_t>(info.channels)};
  }

  void start(Deliver deliver, std::function<void()> ended) override {
    std::lock_guard lock(mutex_);
    // A second start while running is ignored, and its callbacks are dropped.
    if (worker_.joinable()) return;
    SF_INFO info;
    SndFile file = openAudioFile(path_, info);
    // Cleared because an earlier stop left it set.
    stopping_ = false;
    // The lambda is mutable so it can own the moved file; the file closes when the thread's
    // function object is destroyed.
    worker_ = std::thread(
        [this, file = std::move(file), info, deliver = std::move(deliver),
         ended = std::move(ended)]() mutable { run(file.get(), info, deliver, ended); });
  }

  void stop() override {
    std::thread worker;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      // The thread is moved out under the lock but joined after it is released.
      worker = std::move(worker_);
    }
    if (!worker.joinable()) return;
    // Stopped from its own handlers: it only returns from here on.
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
    } else {
      worker.join();
    }
  }

 private:
  void run(SNDFILE* file, const SF_INFO& info, const Deliver& deliver,
           const std::function<void()>& ended) {
    // An interleaved buffer holds kChunkFrames frames of every channel.
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
    const auto begin = std::chrono::steady_clock::now();
    sf_count_t delivered = 0;
    while (!stopping_) {
      const sf_count_t frames = detail::sndfile().readf_float(file, chunk.data(), kChunkFrames);
      // End of file or a read error ends the loop and leads to ended.
      if (frames <= 0) break;
      if (pacing_ == AudioFilePacing::realTime) {
        // Each chunk waits until its first frame is due: at 48000 Hz, after 4096 frames delivered,
        // that is about 85.3 ms after begin.
        const auto due =
            begin + std::chrono::duration<double>(static_cast<double>(delivered) / info.samplerate);
        std::this_thread::sleep_until(due);
        if (stopping_) break;
      }
      deliver(chunk.data(), static_cast<std::size_t>(frames));
      delivered += frames;
    }
    // A stopped input never reports an end.
    if (!stopping_ && ended) ended();
  }

  std::filesystem::path path_;
  AudioFilePacing pacing_;
  std::mutex mutex_;
  std::atomic<bool> stopping_ = false;
  std::thread worker_;
};

}  // namespace

std::shared_ptr<AudioInputSource> makeAudioFileInput(std::filesystem::path path,
                                                     AudioFilePacing pacing) {
  return std::make_shared<AudioFileInput>(std::move(path), pacing);
}

std::shared_ptr<AudioInputSource> makeSystemAudioInput() {
  const char* source = std::getenv("TEZMO_MICROPHONE_SOURCE");
  // An empty variable counts as unset and falls back to the microphone.
  if (source && *source) return makeAudioFileInput(source, AudioFilePacing::realTime);
  return makeMicrophoneInput();
}

}  // namespace tz
