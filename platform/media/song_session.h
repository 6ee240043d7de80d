#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dispatch/serial_queue.h"
#include "media/catalogue_snapshot.h"
#include "media/song_recognition_session.h"
#include "media/song_resampler.h"

namespace tz {

// Listening window and matching cadence of a session.
struct SongSessionRules {
  // A first attempt once this much audio is in the window.
  double firstAttemptSeconds = 1.0;
  // A further attempt after each this much more.
  double attemptEverySeconds = 0.5;
  // The longest window; when it fills without a match the delegate hears
  // didNotFind and a new window begins.
  double windowSeconds = 12.0;
  SongMatchRules match;
};

// Matches streamed audio against the local catalogue. Buffers are copied and
// handed to the session's own serial queue, which resamples them to the
// fingerprint rate, keeps a listening window, fingerprints it and matches it.
// A match is reported once and starts a new window, so a song still playing
// is reported again after more audio.
class SongSession : public SongRecognitionSession {
 public:
  // Gives the catalogue to match against; called on the session's queue at
  // each attempt (it may load the catalogue lazily and may throw).
  using CatalogueSource = std::function<std::shared_ptr<const CatalogueSnapshot>()>;

  explicit SongSession(CatalogueSource catalogue, SongSessionRules rules = {});
  ~SongSession() override;

  void matchStreamingBuffer(const SongAudioBuffer& buffer, double sampleTime) override;
  void setDelegate(std::weak_ptr<SongSessionDelegate> delegate) override;

  // Blocks until every buffer handed over so far has been processed. For tests.
  void waitUntilIdle();

 private:
  void process(const SongAudioBuffer& buffer, double sampleTime);
  void attempt();
  SongLandmarks queryLandmarks() const;
  void startWindow();
  std::shared_ptr<SongSessionDelegate> delegate() const;

  CatalogueSource catalogue_;
  const SongSessionRules rules_;
  mutable std::mutex delegateMutex_;
  std::weak_ptr<SongSessionDelegate> delegate_;
  std::atomic<bool> closing_{false};

  // Used on the session's queue only.
  std::optional<SongResampler> resampler_;
  std::optional<double> expectedSampleTime_;
  std::vector<float> window_;
  std::size_t samplesAtLastAttempt_ = 0;
  std::optional<SongIndexMatch> pending_;
  bool failureReported_ = false;

  SerialQueue queue_{"song-session"};  // last: stopped first on destruction
};

}  // namespace tz
