#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tz::testing {

enum class AudioFileKind { wav, flac, ogg, mp3 };

// Writes mono samples as an audio file of `kind`, with title and artist tags
// when given.
void writeAudioFile(const std::filesystem::path& path, const std::vector<float>& samples,
                    int sampleRate, AudioFileKind kind, const std::string& title = {},
                    const std::string& artist = {});

// Adds a front cover (PNG bytes) and a URL comment to a FLAC file.
void addFlacCoverAndURL(const std::filesystem::path& path, const std::string& pngBytes,
                        const std::string& url);

// A WAV file of `seconds` of 16-bit mono at `sampleRate` whose audio is
// silent (unwritten, so it takes no disk space) except `song` written at
// each of `at` (seconds).
void writeSparseWav(const std::filesystem::path& path, double seconds, int sampleRate,
                    const std::vector<float>& song, const std::vector<double>& at);

}  // namespace tz::testing
