#pragma once

// The pocketsphinx decoder behind a recognition task, without pocketsphinx in
// sight. For the recogniser and its benchmark.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace tz::detail {

// $TEZMO_SPEECH_MODEL_DIR, else where the package installs the US-English model.
std::filesystem::path installedSpeechModelDirectory();

// True when `dir` holds the US-English model's files.
bool speechModelInstalled(const std::filesystem::path& dir);

// One utterance of 16 kHz mono speech, decoded as it arrives. Throws
// Error(MediaError::recognizerUnavailable) when the model cannot be loaded.
class SpeechDecoder {
 public:
  explicit SpeechDecoder(const std::filesystem::path& modelDir);
  ~SpeechDecoder();
  SpeechDecoder(const SpeechDecoder&) = delete;
  SpeechDecoder& operator=(const SpeechDecoder&) = delete;

  void process(std::span<const std::int16_t> samples);
  // The best words so far; none while the opening seconds are still held.
  std::string hypothesis();
  // Ends the utterance: the final words ("" for none).
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Plain one-pass batch decoding of whole utterances (the normalisation
// computed over all of each first), the reference the live decoder is
// measured against. Loads the model like SpeechDecoder.
class WholeUtteranceDecoder {
 public:
  explicit WholeUtteranceDecoder(const std::filesystem::path& modelDir);
  ~WholeUtteranceDecoder();
  WholeUtteranceDecoder(const WholeUtteranceDecoder&) = delete;
  WholeUtteranceDecoder& operator=(const WholeUtteranceDecoder&) = delete;

  std::string decode(std::span<const std::int16_t> samples);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tz::detail
