/*
 * Builds repeatable synthetic audio for song-recognition tests: seeded songs, sparse melodies,
 * many-talker babble and white noise. It also has helpers that measure RMS, mix noise in at a
 * chosen signal-to-noise ratio and collect landmarks over shifted frame grids. Each generator
 * takes all of its choices from its own SongRandom built from the caller's seed, so the same seed
 * gives the same sequence of draws. The order of the draws is part of that contract: reordering
 * them changes every output for a given seed. Notes are rendered by addNote, which sums enveloped
 * harmonic sine partials into a shared float buffer.
 */
#include "song_test_audio.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "media/song_fingerprint.h"

namespace tz::testing {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

double midiFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69) / 12); }

// Adds a note of `harmonics` partials with a short attack and an exponential decay.
void addNote(std::vector<float>& out, double sampleRate, double start, double length,
             double frequency, const std::vector<double>& harmonics, double level) {
  // Sample index and length are truncated to whole samples; for example, start 1.0 s and length
  // 0.5 s at 44100 Hz give first 44100 and count 22050.
  const auto first = static_cast<std::size_t>(start * sampleRate);
  const auto count = static_cast<std::size_t>(length * sampleRate);
  const double nyquist = sampleRate / 2;
  for (std::size_t h = 0; h < harmonics.size(); ++h) {
    const double f = frequency * static_cast<double>(h + 1);
    // Partial h+1 is at (h+1) times the fundamental, so once one reaches 95% of Nyquist all later
    // ones do too. At 44100 Hz the limit is 20947.5 Hz, so a 4000 Hz note keeps five partials
    // (20000 Hz) and drops the sixth (24000 Hz).
    if (f >= nyquist * 0.95) break;
    const double step = kTwoPi * f / sampleRate;
    // The note is cut off at the end of the buffer rather than written past it, so callers may
    // start notes that run beyond the end.
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      // A 10 ms linear attack and a 30 ms linear release at the end multiply a decay that starts
      // at 1.0 and settles toward 0.4 (about 0.43 after one second).
      const double attack = std::min(1.0, t / 0.01);
      const double release = std::min(1.0, (length - t) / 0.03);
      const double envelope = attack * release * (0.4 + 0.6 * std::exp(-t * 3));
      out[first + i] += static_cast<float>(level * harmonics[h] * envelope *
                                           std::sin(step * static_cast<double>(i)));
    }
  }
}

}  // namespace

std::uint64_t SongRandom::next() {
  // Three xor-shifts scramble state_. Only the returned value is multiplied; state_ itself is not.
  state_ ^= state_ >> 12;
  state_ ^= state_ << 25;
  state_ ^= state_ >> 27;
  return state_ * 0x2545f4914f6cdd1dull;
}

double SongRandom::uniform(double low, double high) {
  // The top 53 bits of next() divided by 2^53 give a fraction in [0, 1), so the result never
  // reaches high.
  return low + (high - low) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

int SongRandom::integer(int low, int high) {
  // The range holds high-low+1 values; for example, integer(-3, 3) takes next() % 7, giving 0..6,
  // and adds -3.
  return low + static_cast<int>(next() % static_cast<std::uint64_t>(high - low + 1));
}

double SongRandom::gaussian() {
  // The lower bound keeps log away from zero, which caps the result's magnitude at about 7.4.
  const double u1 = uniform(1e-12, 1.0);
  const double u2 = uniform(0.0, 1.0);
  // Two uniform draws become one standard normal value through a radius and an angle.
  return std::sqrt(-2 * std::log(u1)) * std::cos(kTwoPi * u2);
}

std::vector<float> makeSong(std::uint64_t seed, double seconds, double sampleRate) {
  SongRandom random(seed);
  std::vector<float> out(static_cast<std::size_t>(seconds * sampleRate), 0.0f);
  // Tempo is 80 to 160 beats per minute, so a beat lasts between 0.375 s and 0.75 s.
  const double beat = 60.0 / random.uniform(80, 160);
  // Four sets of semitone offsets, with five or seven steps each. One is chosen per seed and used
  // for both the melody and the bass.
  static const std::vector<std::vector<int>> scales = {
      {0, 2, 4, 7, 9}, {0, 3, 5, 7, 10}, {0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}};
  const std::vector<int>& scale = scales[static_cast<std::size_t>(random.integer(0, 3))];
  const int root = random.integer(55, 67);
  std::vector<double> melodyHarmonics;
  // Partial h has amplitude h to the power -p, with p drawn once per song in [0.8, 1.8). The
  // second partial therefore lies between about 0.29 and 0.57 of the fundamental.
  for (int h = 1; h <= 6; ++h)
    melodyHarmonics.push_back(std::pow(static_cast<double>(h), -random.uniform(0.8, 1.8)));
  const std::vector<double> bassHarmonics{1.0, 0.5, 0.25};

  // Melody: a walk over two octaves of the scale.
  int degree = random.integer(0, static_cast<int>(scale.size()) - 1);
  // One beat appears three times, so it is drawn three times as often as a half beat or two beats.
  static const double lengths[] = {0.5, 1, 1, 1, 2};
  for (double t = 0; t < seconds;) {
    const double length = lengths[random.integer(0, 4)] * beat;
    // The step moves up to three degrees either way and is clamped to two octaves. With five
    // offsets, degree 7 gives octave 1 and offset scale[2].
    degree = std::clamp(degree + random.integer(-3, 3), 0, static_cast<int>(scale.size()) * 2 - 1);
    const int octave = degree / static_cast<int>(scale.size());
    const int note = root + 12 * octave + scale[static_cast<std::size_t>(degree) % scale.size()];
    // About one note in ten is a rest. Its length is still drawn and time still advances, so the
    // later draws stay the same.
    if (random.uniform(0, 1) > 0.1) {
      addNote(out, sampleRate, t, std::min(length, seconds - t), midiFrequency(note),
              melodyHarmonics, 0.3);
    }
    t += length;
  }
  // Bass: a note every two beats.
  for (double t = 0; t + 2 * beat <= seconds; t += 2 * beat) {
    const int note =
        root - 24 +
        scale[static_cast<std::size_t>(random.integer(0, static_cast<int>(scale.size()) - 1))];
    addNote(out, sampleRate, t, 2 * beat, midiFrequency(note), bassHarmonics, 0.25);
  }
  // Drums: a kick on every other beat, a hi-hat on every beat.
  for (int n = 0; n * beat < seconds; ++n) {
    const auto start = static_cast<std::size_t>(n * beat * sampleRate);
    for (std::size_t i = 0;
         i < static_cast<std::size_t>(0.15 * sampleRate) && start + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / sampleRate;
      // The kick is a 55 Hz sine decaying at rate 25. It plays on even beats within a 150 ms
      // window.
      if (n % 2 == 0)
        out[start + i] += static_cast<float>(0.4 * std::exp(-t * 25) * std::sin(kTwoPi * 55 * t));
      // The hi-hat is Gaussian noise over the first 40 ms of every beat. Its draws come after all
      // the melody and bass draws.
      if (t < 0.04)
        out[start + i] += static_cast<float>(0.08 * std::exp(-t * 80) * random.gaussian());
    }
  }
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  // A silent buffer, such as zero seconds, is left unscaled rather than divided by zero.
  if (peak > 0) {
    for (float& s : out) s *= 0.5f / peak;
  }
  return out;
}

std::vector<float> makeMelody(std::uint64_t seed, double seconds, double sampleRate) {
  SongRandom random(seed);
  std::vector<float> out(static_cast<std::size_t>(seconds * sampleRate), 0.0f);
  const std::vector<double> partials{1.0, 0.3};
  // Notes of 0.15 s to 0.5 s follow each other with no gaps. Pitches lie between notes 60 and 84,
  // and the last note is cut at the buffer's end by addNote.
  for (double t = 0; t < seconds;) {
    const double length = random.uniform(0.15, 0.5);
    addNote(out, sampleRate, t, length, midiFrequency(random.integer(60, 84)), partials, 0.5);
    t += length;
  }
  // Scaled so that the largest magnitude is exactly 0.5.
  float peak = 0;
  for (float s : out) peak = std::max(peak, std::abs(s));
  if (peak > 0) {
    for (float& s : out) s *= 0.5f / peak;
  }
  return out;
}

std::vector<float> makeBabble(std::uint64_t seed, std::size_t count, double sampleRate) {
  SongRandom random(seed);
  std::vector<float> out(count, 0.0f);
  // Six talkers overlap. Each starts within the first 0.2 s and has its own train of syllables.
  for (int talker = 0; talker < 6; ++talker) {
    std::size_t at = static_cast<std::size_t>(random.uniform(0, 0.2) * sampleRate);
    while (at < count) {
      const auto syllable = static_cast<std::size_t>(random.uniform(0.12, 0.3) * sampleRate);
      const double pitch = random.uniform(90, 250);
      const double formant1 = random.uniform(300, 850);
      const double formant2 = random.uniform(900, 2500);
      // Harmonics of the pitch are summed up to 45% of the sample rate.
      for (int h = 1; pitch * h < sampleRate * 0.45; ++h) {
        const double f = pitch * h;
        // Two Gaussian bumps, 150 Hz and 250 Hz wide around the two formants, plus a 0.02 floor.
        // With formant1 at 500 Hz, a harmonic at 400 Hz gets exp(-(100/150)^2), about 0.64, from
        // the first bump.
        const double amplitude = std::exp(-std::pow((f - formant1) / 150, 2)) +
                                 0.5 * std::exp(-std::pow((f - formant2) / 250, 2)) + 0.02;
        const double step = kTwoPi * f / sampleRate;
        for (std::size_t i = 0; i < syllable && at + i < count; ++i) {
          // A half-sine envelope over each syllable starts and ends at zero.
          const double envelope =
              std::sin(std::numbers::pi * static_cast<double>(i) / static_cast<double>(syllable));
          out[at + i] += static_cast<float>(0.1 * amplitude * envelope *
                                            std::sin(step * static_cast<double>(i)));
        }
      }
      // A 20 to 150 ms pause follows each syllable. The babble is not normalised, so its level
      // depends on how much the talkers overlap.
      at += syllable + static_cast<std::size_t>(random.uniform(0.02, 0.15) * sampleRate);
    }
  }
  return out;
}

std::vector<float> makeWhiteNoise(std::uint64_t seed, std::size_t count) {
  SongRandom random(seed);
  std::vector<float> out(count);
  // Unit-variance Gaussian samples, not scaled.
  for (float& s : out) s = static_cast<float>(random.gaussian());
  return out;
}

double rootMeanSquare(const std::vector<float>& samples) {
  // An empty buffer has RMS 0.
  if (samples.empty()) return 0;
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

std::vector<float> mixAtSnr(const std::vector<float>& signal, const std::vector<float>& noise,
                            double snrDb) {
  const double noiseRms = rootMeanSquare(noise);
  // The noise is scaled so that its RMS is the signal's RMS divided by 10^(snrDb/20); at 20 dB
  // that is one tenth of the signal's RMS. Silent noise gives scale 0, so the output equals the
  // signal.
  const double scale =
      noiseRms > 0 ? rootMeanSquare(signal) / std::pow(10.0, snrDb / 20) / noiseRms : 0;
  std::vector<float> out(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    // The output has the signal's length. A shorter noise buffer is repeated from its start.
    out[i] = signal[i] + static_cast<float>(scale * noise[i % noise.size()]);
  }
  return out;
}

SongLandmarks queryLandmarks(const std::vector<float>& samples) {
  SongLandmarks all;
  for (int phase = 0; phase < 4; ++phase) {
    // With hop H, the four passes skip 0, H/4, H/2 and 3H/4 samples, using integer division.
    const auto skip = static_cast<std::size_t>(phase * kSongHopSize / 4);
    SongLandmarks some = fingerprintSamples(samples.data() + skip, samples.size() - skip);
    // The landmarks of all four passes are concatenated with no merging or removal of duplicates.
    all.insert(all.end(), some.begin(), some.end());
  }
  return all;
}

}  // namespace tz::testing
