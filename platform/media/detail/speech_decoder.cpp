#include "media/detail/speech_decoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "media/media_error.h"

namespace tz::detail {
namespace {

// Audio kept for the second pass: ten minutes.
constexpr std::size_t kMaxKeptSamples = 16000 * 600;

// A loaded pocketsphinx decoder; throws when the model cannot be loaded.
class Pocketsphinx {
 public:
  explicit Pocketsphinx(const std::filesystem::path& dir) {
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
    const std::string hmm = (dir / "en-us").string();
    const std::string lm = (dir / "en-us.lm.bin").string();
    const std::string dict = (dir / "cmudict-en-us.dict").string();
    config_ = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(), "-dict",
                          dict.c_str(), "-logfn", "/dev/null", nullptr);
    if (config_) decoder_ = ps_init(config_);
    if (!decoder_) {
      release();
      throw MediaError::make(MediaError::recognizerUnavailable,
                             "The speech model could not be loaded.");
    }
  }
  ~Pocketsphinx() { release(); }
  Pocketsphinx(const Pocketsphinx&) = delete;
  Pocketsphinx& operator=(const Pocketsphinx&) = delete;

  ps_decoder_t* get() const { return decoder_; }

  std::string hypothesis() const {
    int32 score = 0;
    const char* text = ps_get_hyp(decoder_, &score);
    return text ? text : "";
  }

 private:
  void release() {
    if (decoder_) ps_free(decoder_);
    if (config_) cmd_ln_free_r(config_);
    decoder_ = nullptr;
    config_ = nullptr;
  }
  cmd_ln_t* config_ = nullptr;
  ps_decoder_t* decoder_ = nullptr;
};

void startUtterance(ps_decoder_t* decoder) {
  if (ps_start_utt(decoder) < 0) {
    throw MediaError::make(MediaError::recognizerUnavailable,
                           "The speech decoder could not start.");
  }
}

}  // namespace

std::filesystem::path installedSpeechModelDirectory() {
  const char* overridden = std::getenv("TEZMO_SPEECH_MODEL_DIR");
  if (overridden && *overridden) return overridden;
  return "/usr/share/pocketsphinx/model/en-us";
}

bool speechModelInstalled(const std::filesystem::path& dir) {
  std::error_code error;
  return std::filesystem::is_directory(dir / "en-us", error) &&
         std::filesystem::exists(dir / "en-us.lm.bin", error) &&
         std::filesystem::exists(dir / "cmudict-en-us.dict", error);
}

// The live pass gives the partial results; its normalisation of the voice
// only settles during the utterance, so the final result decodes the kept
// audio a second time with the settled values, which recognises far more
// words.
struct SpeechDecoder::State {
  explicit State(const std::filesystem::path& dir) : decoder(dir) { startUtterance(decoder.get()); }
  Pocketsphinx decoder;
  std::vector<std::int16_t> kept;
};

SpeechDecoder::SpeechDecoder(const std::filesystem::path& modelDir)
    : state_(std::make_unique<State>(modelDir)) {}

SpeechDecoder::~SpeechDecoder() = default;

void SpeechDecoder::process(std::span<const std::int16_t> samples) {
  if (samples.empty()) return;
  ps_process_raw(state_->decoder.get(), samples.data(), samples.size(), FALSE, FALSE);
  if (state_->kept.size() + samples.size() <= kMaxKeptSamples) {
    state_->kept.insert(state_->kept.end(), samples.begin(), samples.end());
  }
}

std::string SpeechDecoder::hypothesis() { return state_->decoder.hypothesis(); }

std::string SpeechDecoder::finish() {
  ps_decoder_t* decoder = state_->decoder.get();
  ps_end_utt(decoder);
  if (state_->kept.empty() || ps_start_utt(decoder) < 0) return hypothesis();
  ps_process_raw(decoder, state_->kept.data(), state_->kept.size(), FALSE, FALSE);
  ps_end_utt(decoder);
  return hypothesis();
}

struct WholeUtteranceDecoder::State {
  explicit State(const std::filesystem::path& dir) : decoder(dir) {}
  Pocketsphinx decoder;
};

WholeUtteranceDecoder::WholeUtteranceDecoder(const std::filesystem::path& modelDir)
    : state_(std::make_unique<State>(modelDir)) {}

WholeUtteranceDecoder::~WholeUtteranceDecoder() = default;

std::string WholeUtteranceDecoder::decode(std::span<const std::int16_t> samples) {
  ps_decoder_t* decoder = state_->decoder.get();
  startUtterance(decoder);
  if (!samples.empty()) ps_process_raw(decoder, samples.data(), samples.size(), FALSE, TRUE);
  ps_end_utt(decoder);
  return state_->decoder.hypothesis();
}

}  // namespace tz::detail
