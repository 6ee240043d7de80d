/*
 * Runs recognition on the session's serial queue. matchStreamingBuffer copies each non-empty
 * buffer onto the queue. process() resamples it to the fingerprint rate into window_, and at a
 * fixed cadence attempt() fingerprints the window, matches it against the catalogue snapshot and
 * tells the delegate. A new sample rate or a gap in sample time restarts both the resampler and
 * the window. A match is reported only when two attempts in a row agree on it, and a report or a
 * full window starts a new window.
 */
#include "media/song_session.h"

#include <cmath>

#include "media/song_fingerprint.h"

namespace tz {

SongSession::SongSession(CatalogueSource catalogue, SongSessionRules rules)
    : catalogue_(std::move(catalogue)), rules_(rules) {}

SongSession::~SongSession() {
  // closing_ is set first so queued tasks skip process(). Waiting for the queue then ensures no
  // task uses the session after it is destroyed.
  closing_ = true;
  queue_.waitUntilIdle();
}

void SongSession::setDelegate(std::weak_ptr<SongSessionDelegate> delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<SongSessionDelegate> SongSession::delegate() const {
  std::lock_guard lock(delegateMutex_);
  // Returns null once the delegate is gone. The mutex is needed because setDelegate may run on
  // another thread than the queue.
  return delegate_.lock();
}

void SongSession::matchStreamingBuffer(const SongAudioBuffer& buffer, double sampleTime) {
  if (buffer.samples.empty()) return;
  // The buffer is copied because the caller may reuse it.
  queue_.async([this, copy = buffer, sampleTime] {
    if (!closing_) process(copy, sampleTime);
  });
}

void SongSession::waitUntilIdle() { queue_.waitUntilIdle(); }

void SongSession::startWindow() {
  window_.clear();
  pending_.reset();
  // A zero here means the next attempt waits only for firstAttemptSeconds of audio.
  samplesAtLastAttempt_ = 0;
}

void SongSession::process(const SongAudioBuffer& buffer, double sampleTime) {
  // Rejects zero, negative, NaN and infinite rates.
  if (!(buffer.sampleRate > 0) || !std::isfinite(buffer.sampleRate)) {
    if (auto target = delegate()) {
      target->didFail(*this,
                      Error::described("tz.SongSession", 1, "The audio has no sample rate."));
    }
    return;
  }
  const bool sameRate = resampler_ && resampler_->inputRate() == buffer.sampleRate;
  // Continuity allows less than one sample of error. Example: a buffer at 0 holding 4800 samples
  // makes the next one expected at 4800.
  const bool continuous = expectedSampleTime_ && std::abs(*expectedSampleTime_ - sampleTime) < 1.0;
  if (!sameRate || !continuous) {
    resampler_.emplace(buffer.sampleRate, kSongFingerprintRate);
    startWindow();
  }
  expectedSampleTime_ = sampleTime + static_cast<double>(buffer.samples.size());
  resampler_->process(buffer.samples.data(), buffer.samples.size(), window_);

  // With the default rules, the first attempt comes at 8000 samples, then one after every further
  // 4000.
  const auto firstAttempt =
      static_cast<std::size_t>(rules_.firstAttemptSeconds * kSongFingerprintRate);
  const auto every = static_cast<std::size_t>(rules_.attemptEverySeconds * kSongFingerprintRate);
  if (window_.size() >= firstAttempt &&
      (samplesAtLastAttempt_ == 0 || window_.size() >= samplesAtLastAttempt_ + every)) {
    attempt();
  }
}

// The window's landmarks on four frame grids a quarter hop apart, so peaks
// that fall near a frame boundary line up with the catalogue's on one of them.
SongLandmarks SongSession::queryLandmarks() const {
  SongLandmarks all;
  for (int phase = 0; phase < 4; ++phase) {
    // Skips 0, 64, 128 and 192 samples.
    const auto skip = static_cast<std::size_t>(phase * kSongHopSize / 4);
    if (window_.size() <= skip) break;
    SongLandmarks some = fingerprintSamples(window_.data() + skip, window_.size() - skip);
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

void SongSession::attempt() {
  // Recorded before anything can fail, so the cadence counts from here even after a failed
  // attempt.
  samplesAtLastAttempt_ = window_.size();
  const bool windowFull =
      static_cast<double>(window_.size()) >= rules_.windowSeconds * kSongFingerprintRate;
  std::shared_ptr<const CatalogueSnapshot> snapshot;
  try {
    snapshot = catalogue_();
    failureReported_ = false;
  } catch (const std::exception& failure) {
    // Only the first of a run of failures is reported; a successful load resets this.
    const bool report = !failureReported_;
    failureReported_ = true;
    // Without this, a failing catalogue would let the window grow past windowSeconds.
    if (windowFull) startWindow();
    if (auto target = report ? delegate() : nullptr) {
      // An Error is passed on as it is; any other exception is wrapped with its description.
      const auto* error = dynamic_cast<const Error*>(&failure);
      target->didFail(*this,
                      error ? *error : Error::described("tz.SongSession", 2, describe(failure)));
    }
    return;
  }
  std::optional<SongIndexMatch> found;
  if (snapshot) found = snapshot->index().match(queryLandmarks(), rules_.match);
  // A match counts when the attempt before found the same song at the same
  // offset: a chance resemblance seldom holds as the window grows.
  const bool confirmed = found && pending_ && pending_->song == found->song &&
                         std::abs(pending_->offsetFrames - found->offsetFrames) <= 1;
  // Example: an attempt finds song 3 at offset 100 and becomes pending. An attempt 4000 samples
  // later that finds song 3 at 101 is reported.
  if (found && !confirmed) {
    pending_ = found;
    found.reset();
  }
  if (found) {
    SongMatch match;
    match.mediaItems.push_back(snapshot->mediaItem(found->song));
    // Gives the position of the newest audio. Example: 625 frames (20 s) plus 12000 samples in the
    // window (1.5 s) gives 21.5 s.
    match.offsetSeconds =
        found->offsetSeconds() + static_cast<double>(window_.size()) / kSongFingerprintRate;
    match.aligned = found->aligned;
    // The window restarts before the callback. A song still playing needs a fresh window and a new
    // confirmation before it is reported again.
    startWindow();
    if (auto target = delegate()) target->didFind(*this, match);
    return;
  }
  if (windowFull) {
    startWindow();
    if (auto target = delegate()) target->didNotFind(*this);
  }
}

}  // namespace tz
