/*
 * Decodes an audio file through libsndfile in fixed blocks, averages each frame's channels to
 * mono, resamples it to the fingerprint rate and feeds the fingerprinter. Landmarks are collected
 * after every block, so memory grows with landmarks, not with audio length. Only once the read
 * loop has ended is the file checked for read errors and truncation, and only then are the
 * resampler and fingerprinter flushed. Every refusal throws a badAudio catalogue error that starts
 * with the file name.
 */
#include "media/catalogue_audio_file.h"

#include <memory>
#include <vector>

#include "media/catalogue_index_file.h"
#include "media/detail/audio_libraries.h"
#include "media/song_fingerprint.h"
#include "media/song_resampler.h"

namespace tz {

namespace {

// Frames per read. The block buffer holds this many frames times the channel count, so at the
// 64-channel limit it holds 524288 floats.
constexpr sf_count_t kBlockFrames = 8192;
constexpr int kMaxChannels = 64;

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& reason) {
  throw catalogueError(CatalogueErrorCode::badAudio, path.filename().string() + ": " + reason);
}

// The average of each frame's channels.
void mixToMono(const float* block, std::size_t frames, std::size_t channels, float* mono) {
  // The caller guarantees at least one channel. A stereo frame of 0.5 and -0.5 averages to 0.
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += block[f * channels + c];
    mono[f] = sum / static_cast<float>(channels);
  }
}

void appendLandmarks(SongFingerprinter& fingerprinter, SongLandmarks& landmarks) {
  // The landmarks handed over are appended in order, so the list stays in the order the blocks
  // were read.
  auto made = fingerprinter.takeLandmarks();
  landmarks.insert(landmarks.end(), made.begin(), made.end());
}

// Refuses a file whose reading failed or that was cut short; `total` frames
// were read.
void requireWholeFile(const std::filesystem::path& path, SNDFILE* file, const SF_INFO& info,
                      sf_count_t total) {
  if (detail::sndfile().error(file) != SF_ERR_NO_ERROR) {
    refuse(path, std::string("the audio is damaged or cut short (") +
                     detail::sndfile().strerror(file) + ").");
  }
  // A file whose header announces more frames than it holds was cut short.
  const int major = info.format & SF_FORMAT_TYPEMASK;
  // MP3 and Ogg are exempt from the frame-count comparison. For other formats, a header announcing
  // 44100 frames when only 30000 were read is refused as cut short.
  const bool exactLength = major != SF_FORMAT_MPEG && major != SF_FORMAT_OGG;
  if (exactLength && info.frames > 0 && total < info.frames) {
    refuse(path, "the audio ends early; the file seems cut short.");
  }
}

}  // namespace

CatalogueAudio fingerprintAudioFile(const std::filesystem::path& path) {
  detail::requireOpened(detail::sndfile().library, "audio file library (libsndfile)");
  SF_INFO info{};
  std::unique_ptr<SNDFILE, decltype(detail::sndfile().close)> file(
      detail::sndfile().open(path.c_str(), SFM_READ, &info), detail::sndfile().close);
  // When the file cannot be opened, there is no handle yet, so the library is asked for its error
  // with a null handle.
  if (!file)
    refuse(path, std::string("not an audio file that can be read (") +
                     detail::sndfile().strerror(nullptr) + ").");
  if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1000 ||
      info.samplerate > 768000) {
    refuse(path, "unsupported channel count or sample rate.");
  }
  const auto channels = static_cast<std::size_t>(info.channels);
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * channels);
  std::vector<float> mono(static_cast<std::size_t>(kBlockFrames));
  std::vector<float> resampled;
  SongResampler resampler(info.samplerate, kSongFingerprintRate);
  SongFingerprinter fingerprinter;
  CatalogueAudio audio;
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t got = detail::sndfile().readf_float(file.get(), block.data(), kBlockFrames);
    // A read of zero or fewer frames ends the loop, at end of file or on error alike.
    // requireWholeFile tells the two apart.
    if (got <= 0) break;
    mixToMono(block.data(), static_cast<std::size_t>(got), channels, mono.data());
    total += got;
    resampled.clear();
    resampler.process(mono.data(), static_cast<std::size_t>(got), resampled);
    fingerprinter.push(resampled.data(), resampled.size());
    appendLandmarks(fingerprinter, audio.landmarks);
  }
  // Checked before the tails are flushed, so a damaged file is refused without finishing its
  // fingerprint.
  requireWholeFile(path, file.get(), info, total);
  resampled.clear();
  resampler.finish(resampled);
  fingerprinter.push(resampled.data(), resampled.size());
  fingerprinter.finish();
  appendLandmarks(fingerprinter, audio.landmarks);
  // Uses the frames actually read. For example, 132300 frames at 44100 Hz gives 3.0 seconds.
  audio.durationSeconds = static_cast<double>(total) / info.samplerate;
  if (const char* title = detail::sndfile().get_string(file.get(), SF_STR_TITLE))
    audio.title = title;
  if (const char* artist = detail::sndfile().get_string(file.get(), SF_STR_ARTIST))
    audio.artist = artist;
  // A file that decodes fully but yields no landmarks is still refused.
  if (audio.landmarks.empty())
    refuse(path, "there is nothing to recognise in it (silent or too short).");
  return audio;
}

}  // namespace tz
