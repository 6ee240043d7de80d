/*
 * Streams samples through a short-time Fourier transform and turns spectral peaks into landmarks.
 * push buffers samples and analyses each full frame, one hop apart. analyse stores the frame's dB
 * levels and their frequency-spread maxima in a ring of kNeighbourhood frames. pickCentre then
 * picks peaks in the frame kTimeRadius back, whose neighbours are all known, and queues them;
 * pairReady hashes each queued anchor with its strongest later targets once every frame it may
 * pair with has been searched. finish flushes the ring with quiet frames and pairs what remains,
 * and the public class forwards to Impl and hands out landmarks.
 */
#include "media/song_fingerprint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <numbers>
#include <vector>

#include "media/detail/audio_libraries.h"

namespace tz {

namespace {

// The transform gives kBins + 1 outputs; only the first kBins are turned into levels.
constexpr int kBins = kSongFrameSize / 2;
constexpr int kMinBin = 5;    // ~40 Hz
constexpr int kMaxBin = 500;  // ~3.9 kHz
constexpr int kFrequencyRadius = 12;
constexpr int kTimeRadius = 4;
// Nine frames: the centre and kTimeRadius on each side.
constexpr int kNeighbourhood = 2 * kTimeRadius + 1;
// A peak's amplitude relative to a full-scale sine; -60 dB.
constexpr float kAmplitudeFloor = 1e-3f;
constexpr std::uint32_t kMaxFrameDistance = 63;
constexpr int kMaxBinDistance = 96;
// Each anchor pairs with the strongest kFanOut peaks of its target zone.
constexpr std::size_t kFanOut = 5;
// Only the strongest peaks of a frame count, so added noise displaces few.
constexpr std::size_t kMaxPeaksPerFrame = 5;
// Marks a bin below the floor; every real level compares above it, so it never wins a maximum and
// is never picked as a peak.
constexpr float kMissing = -std::numeric_limits<float>::infinity();

// FFTW's planner is not thread-safe; plans are made and destroyed under this.
std::mutex& plannerMutex() {
  static std::mutex mutex;
  return mutex;
}

struct Peak {
  std::uint32_t frame;
  int bin;
  float level;
};

}  // namespace

struct SongFingerprinter::Impl {
  Impl() {
    detail::requireOpened(detail::fftw().library, "Fourier transform library (FFTW)");
    input = detail::fftw().alloc_real(kSongFrameSize);
    output = detail::fftw().alloc_complex(kBins + 1);
    // release copes with either pointer being null, so a partial allocation is freed before the
    // throw.
    if (input == nullptr || output == nullptr) {
      release();
      throw std::bad_alloc();
    }
    {
      std::lock_guard lock(plannerMutex());
      plan = detail::fftw().plan_dft_r2c_1d(kSongFrameSize, input, output, FFTW_ESTIMATE);
    }
    window.resize(kSongFrameSize);
    for (int i = 0; i < kSongFrameSize; ++i) {
      // Periodic Hann window: 0 at i = 0 and 1 at i = kSongFrameSize / 2, which reduces leakage
      // between neighbouring bins.
      window[static_cast<std::size_t>(i)] =
          static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSongFrameSize));
    }
    for (auto& frame : levels) frame.assign(kBins, kMissing);
    for (auto& frame : spreads) frame.assign(kBins, kMissing);
    std::fill(std::begin(silent), std::end(silent), true);
    // Frames before the start count as silent, so the first ones can peak.
    filled = kTimeRadius;
  }
  ~Impl() { release(); }

  void release() {
    std::lock_guard lock(plannerMutex());
    if (plan != nullptr) detail::fftw().destroy_plan(plan);
    if (input != nullptr) detail::fftw().free(input);
    if (output != nullptr) detail::fftw().free(output);
    // Clearing the pointers makes a repeated release do nothing.
    plan = nullptr;
    input = nullptr;
    output = nullptr;
  }

  void push(const float* samples, std::size_t count) {
    pending.insert(pending.end(), samples, samples + count);
    std::size_t start = 0;
    // Frames start every kSongHopSize samples and only the unused tail is kept, so pending stays
    // under kSongFrameSize samples. Example: with kSongFrameSize + kSongHopSize samples pending,
    // two frames are analysed and kSongFrameSize − kSongHopSize samples remain for the next push.
    while (pending.size() - start >= static_cast<std::size_t>(kSongFrameSize)) {
      analyse(pending.data() + start);
      start += kSongHopSize;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(start));
  }

  void analyse(const float* frame) {
    for (int i = 0; i < kSongFrameSize; ++i)
      input[i] = frame[i] * window[static_cast<std::size_t>(i)];
    detail::fftw().execute(plan);
    const std::size_t slot = filled % kNeighbourhood;
    std::vector<float>& level = levels[slot];
    constexpr float kScale = 4.0f / kSongFrameSize;  // a full-scale sine gives about 1
    bool heard = false;
    for (int b = 0; b < kBins; ++b) {
      const float re = output[b][0] * kScale;
      const float im = output[b][1] * kScale;
      // power is the squared amplitude, so 10·log10(power) is the amplitude in dB: a full-scale
      // sine gives about 0 dB, and amplitudes at or under kAmplitudeFloor (power 1e-6, −60 dB) are
      // stored as kMissing.
      const float power = re * re + im * im;
      level[static_cast<std::size_t>(b)] =
          power > kAmplitudeFloor * kAmplitudeFloor ? 10.0f * std::log10(power) : kMissing;
      heard = heard || level[static_cast<std::size_t>(b)] != kMissing;
    }
    silent[slot] = !heard;
    // A silent frame's spread is all kMissing, so it never blocks a neighbouring frame's peak.
    if (heard) {
      spread(level, spreads[slot]);
    } else {
      std::fill(spreads[slot].begin(), spreads[slot].end(), kMissing);
    }
    ++filled;
    ++analysed;
    pickCentre();
  }

  // The largest level within kFrequencyRadius bins of each bin.
  static void spread(const std::vector<float>& level, std::vector<float>& out) {
    for (int b = 0; b < kBins; ++b) {
      float best = kMissing;
      const int from = std::max(0, b - kFrequencyRadius);
      const int to = std::min(kBins - 1, b + kFrequencyRadius);
      for (int k = from; k <= to; ++k) best = std::max(best, level[static_cast<std::size_t>(k)]);
      out[static_cast<std::size_t>(b)] = best;
    }
  }

  // Peaks of the frame kTimeRadius frames back, whose neighbourhood is now complete.
  void pickCentre() {
    if (filled < static_cast<std::size_t>(kNeighbourhood)) return;
    // The newest frame has index filled − 1, and the leading kTimeRadius silent slots shift frame
    // numbers: when filled first reaches 9, centreIndex is 4 and frameNumber 0, the first real
    // frame.
    const std::size_t centreIndex = filled - 1 - kTimeRadius;
    const std::vector<float>& centre = levels[centreIndex % kNeighbourhood];
    // Frame numbers count from the first real frame.
    const auto frameNumber = static_cast<std::uint32_t>(centreIndex - kTimeRadius);
    for (int b = kMinBin; b <= kMaxBin && !silent[centreIndex % kNeighbourhood]; ++b) {
      const float value = centre[static_cast<std::size_t>(b)];
      if (value == kMissing) continue;
      bool largest = true;
      // spreads already hold the maximum over ±kFrequencyRadius bins and the centre's own spread
      // includes value, so value passes only when it equals the maximum of the whole
      // kNeighbourhood by 2·kFrequencyRadius + 1 block; equal values all pass.
      for (int t = 0; t < kNeighbourhood && largest; ++t) {
        largest = spreads[static_cast<std::size_t>(t)][static_cast<std::size_t>(b)] <= value;
      }
      if (largest) framePeaks.push_back({value, b});
    }
    // nth_element keeps the kMaxPeaksPerFrame loudest, then they are re-sorted by bin so each
    // frame's peaks stay in bin order as the loop produced them.
    if (framePeaks.size() > kMaxPeaksPerFrame) {
      std::nth_element(
          framePeaks.begin(), framePeaks.begin() + static_cast<std::ptrdiff_t>(kMaxPeaksPerFrame),
          framePeaks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      framePeaks.resize(kMaxPeaksPerFrame);
      std::sort(framePeaks.begin(), framePeaks.end(),
                [](const auto& a, const auto& b) { return a.second < b.second; });
    }
    for (const auto& [level, bin] : framePeaks) peaks.push_back({frameNumber, bin, level});
    framePeaks.clear();
    pairReady(frameNumber);
  }

  // Pairs every anchor whose target frames have all been searched for peaks.
  void pairReady(std::uint32_t lastFrame) {
    // An anchor waits until frames up to anchor.frame + kMaxFrameDistance have been picked, e.g.
    // an anchor at frame 10 waits for frame 73, so it sees every target it can ever have.
    while (!peaks.empty() && peaks.front().frame + kMaxFrameDistance <= lastFrame) {
      pairFront();
    }
  }

  // Pairs the first peak with the strongest peaks of its target zone.
  void pairFront() {
    const Peak anchor = peaks.front();
    candidates.clear();
    // peaks is in frame order, so the scan stops at the first peak beyond kMaxFrameDistance; peaks
    // in the anchor's own frame are skipped.
    for (std::size_t i = 1; i < peaks.size(); ++i) {
      const Peak& target = peaks[i];
      const std::uint32_t distance = target.frame - anchor.frame;
      if (distance == 0) continue;
      if (distance > kMaxFrameDistance) break;
      if (std::abs(target.bin - anchor.bin) > kMaxBinDistance) continue;
      candidates.push_back(target);
    }
    // At most kFanOut targets, the loudest by level; equal levels may come out in any order.
    const std::size_t keep = std::min(candidates.size(), kFanOut);
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(keep),
                      candidates.end(),
                      [](const Peak& a, const Peak& b) { return a.level > b.level; });
    for (std::size_t i = 0; i < keep; ++i) {
      // Each landmark is timed at the anchor's frame and carries the weaker level of its two
      // peaks.
      landmarks.push_back({songLandmarkHash(static_cast<std::uint32_t>(anchor.bin),
                                            static_cast<std::uint32_t>(candidates[i].bin),
                                            candidates[i].frame - anchor.frame),
                           anchor.frame, std::min(anchor.level, candidates[i].level)});
    }
    peaks.pop_front();
  }

  void finish() {
    // A second finish does nothing, and push ignores samples once finished.
    if (finished) return;
    finished = true;
    const std::vector<float> quiet(kBins, kMissing);
    // kTimeRadius quiet frames complete the neighbourhoods of the last real frames and are not
    // counted in analysed. Example: one real frame takes filled from 4 to 5, the quiet frames take
    // it to 9, and that frame is picked as frame 0.
    for (int i = 0; i < kTimeRadius; ++i) {
      const std::size_t slot = filled % kNeighbourhood;
      levels[slot] = quiet;
      spreads[slot] = quiet;
      silent[slot] = true;
      ++filled;
      pickCentre();
    }
    while (!peaks.empty()) pairFront();
    // Samples short of a full frame are dropped.
    pending.clear();
  }

  float* input = nullptr;
  fftwf_complex* output = nullptr;
  fftwf_plan plan = nullptr;
  std::vector<float> window;
  std::vector<float> pending;
  std::vector<float> levels[kNeighbourhood];
  std::vector<float> spreads[kNeighbourhood];
  bool silent[kNeighbourhood];
  // Ring frames so far, counting the kTimeRadius silent lead-in and finish's quiet frames; frame
  // index i lives in slot i % kNeighbourhood.
  std::size_t filled = 0;
  // Real frames only, as reported by frameCount.
  std::size_t analysed = 0;
  // Peaks not yet used as anchors, in frame order and in bin order within a frame.
  std::deque<Peak> peaks;
  // Scratch list of (level, bin) for the current centre frame.
  std::vector<std::pair<float, int>> framePeaks;
  std::vector<Peak> candidates;
  SongLandmarks landmarks;
  bool finished = false;
};

SongFingerprinter::SongFingerprinter() : impl_(std::make_unique<Impl>()) {}
SongFingerprinter::~SongFingerprinter() = default;

void SongFingerprinter::push(const float* samples, std::size_t count) {
  if (impl_->finished) return;
  impl_->push(samples, count);
}

void SongFingerprinter::finish() { impl_->finish(); }

SongLandmarks SongFingerprinter::takeLandmarks() {
  SongLandmarks taken;
  // Swapping leaves the fingerprinter's list empty, so later landmarks start a new list.
  taken.swap(impl_->landmarks);
  return taken;
}

std::size_t SongFingerprinter::landmarkCount() const { return impl_->landmarks.size(); }
std::size_t SongFingerprinter::frameCount() const { return impl_->analysed; }

SongLandmarks fingerprintSamples(const float* samples, std::size_t count) {
  SongFingerprinter fingerprinter;
  fingerprinter.push(samples, count);
  fingerprinter.finish();
  return fingerprinter.takeLandmarks();
}

}  // namespace tz
