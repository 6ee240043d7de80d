/*
 * Test helpers that write audio fixtures. libsndfile writes mono samples as WAV, FLAC, Ogg Vorbis
 * or MP3 with optional title and artist. TagLib adds a PNG front cover and a URL field to a FLAC
 * file. A hand-built header writes a 16-bit mono WAV in which only the copies of a song are
 * actually written.
 */
#include "song_audio_files.h"

#include <fcntl.h>
#include <flacfile.h>
#include <flacpicture.h>
#include <sndfile.h>
#include <unistd.h>
#include <xiphcomment.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace tz::testing {

void writeAudioFile(const std::filesystem::path& path, const std::vector<float>& samples,
                    int sampleRate, AudioFileKind kind, const std::string& title,
                    const std::string& artist) {
  // Zero-initialised; for writing, libsndfile needs the sample rate, channel count and format set
  // here.
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  switch (kind) {
    case AudioFileKind::wav:
      info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
      break;
    case AudioFileKind::flac:
      info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
      break;
    case AudioFileKind::ogg:
      info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
      break;
    case AudioFileKind::mp3:
      info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
      break;
  }
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // With a null handle, sf_strerror gives the error of the last failed open.
  if (file == nullptr) throw std::runtime_error(sf_strerror(nullptr));
  if (!title.empty()) sf_set_string(file, SF_STR_TITLE, title.c_str());
  if (!artist.empty()) sf_set_string(file, SF_STR_ARTIST, artist.c_str());
  // The file is mono, so the frame count equals the sample count.
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

void addFlacCoverAndURL(const std::filesystem::path& path, const std::string& pngBytes,
                        const std::string& url) {
  TagLib::FLAC::File file(path.c_str());
  // TagLib's FLAC file takes ownership of a picture passed to addPicture.
  auto* picture = new TagLib::FLAC::Picture;
  picture->setType(TagLib::FLAC::Picture::FrontCover);
  picture->setMimeType("image/png");
  picture->setData(TagLib::ByteVector(pngBytes.data(), static_cast<unsigned int>(pngBytes.size())));
  file.addPicture(picture);
  // true creates the Vorbis comment block when the file has none.
  file.xiphComment(true)->addField("URL", url);
  file.save();
}

void writeSparseWav(const std::filesystem::path& path, double seconds, int sampleRate,
                    const std::vector<float>& song, const std::vector<double>& at) {
  // Fractional frames are dropped. At 2 bytes a frame, 10 s at 8000 Hz gives 80000 frames and
  // 160000 data bytes.
  const auto frames = static_cast<std::uint32_t>(seconds * sampleRate);
  const std::uint32_t dataBytes = frames * 2;
  auto le32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto le16 = [](std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  // The 44-byte canonical header: RIFF size (36 plus data), a 16-byte fmt chunk, then format,
  // channels, rate, byte rate (rate x 2), block align 2, 16 bits, and the data size.
  std::string header = "RIFF";
  le32(header, 36 + dataBytes);
  header += "WAVEfmt ";
  le32(header, 16);
  le16(header, 1);  // PCM
  le16(header, 1);  // mono
  le32(header, static_cast<std::uint32_t>(sampleRate));
  le32(header, static_cast<std::uint32_t>(sampleRate) * 2);
  le16(header, 2);
  le16(header, 16);
  header += "data";
  le32(header, dataBytes);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  bool ok = ::pwrite(fd, header.data(), header.size(), 0) == static_cast<ssize_t>(header.size());
  // Extends the file to its full length without writing. The unwritten range reads back as zeros,
  // which is silence.
  ok = ok && ::ftruncate(fd, static_cast<off_t>(header.size() + dataBytes)) == 0;
  std::string pcm;
  for (float sample : song) {
    // Clamped to [-1, 1] and scaled by 32767 with rounding half away from zero, so 0.5 gives
    // 16384.
    const auto value =
        static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
    le16(pcm, static_cast<std::uint16_t>(value));
  }
  for (double second : at) {
    // Each copy starts at the header plus whole frames times 2 bytes; 2.5 s at 8000 Hz lands at
    // byte 44 + 40000.
    const auto offset = header.size() + static_cast<std::size_t>(second * sampleRate) * 2;
    ok = ok && ::pwrite(fd, pcm.data(), pcm.size(), static_cast<off_t>(offset)) ==
                   static_cast<ssize_t>(pcm.size());
  }
  ::close(fd);
  // ok is chained, so after the first failure no more writes are tried, and the descriptor is
  // closed before the throw.
  if (!ok) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tz::testing
