#include "media/detail/speech_decoder.h"

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "foundation/dynamic_library.h"
#include "media/media_error.h"

namespace tz::detail {
namespace {

// The recogniser and its numeric libraries are opened with the first
// dictation, not with the program.
#define TZ_POCKETSPHINX_FUNCTIONS(X) \
  X(err_set_logfp)                   \
  X(cmd_ln_init)                     \
  X(ps_args)                         \
  X(cmd_ln_set_float_r)              \
  X(cmd_ln_set_int_r)                \
  X(ps_init)                         \
  X(ps_get_hyp)                      \
  X(ps_free)                         \
  X(cmd_ln_free_r)                   \
  X(ps_start_utt)                    \
  X(ps_get_config)                   \
  X(fe_init_auto_r)                  \
  X(fe_start_utt)                    \
  X(fe_get_output_size)              \
  X(ps_get_feat)                     \
  X(fe_free)                         \
  X(fe_process_frames)               \
  X(cmn_live_set)                    \
  X(ps_process_raw)                  \
  X(ps_end_utt)

struct PocketsphinxLibrary {
  DynamicLibrary library{"libpocketsphinx.so.3"};  // brings libsphinxbase with it
#define TZ_DECLARE(name) decltype(&::name) name = library.function<decltype(::name)>(#name);
  TZ_POCKETSPHINX_FUNCTIONS(TZ_DECLARE)
#undef TZ_DECLARE
};

const PocketsphinxLibrary& sphinx() {
  static const PocketsphinxLibrary library;
  return library;
}

// The search: pocketsphinx's defaults, or the live decoder's (wide beams, no
// flat-lexicon pass, dithered input).
enum class Search { standard, live };

// A loaded pocketsphinx decoder; throws when the model cannot be loaded.
class Pocketsphinx {
 public:
  Pocketsphinx(const std::filesystem::path& dir, Search search) {
    if (!sphinx().library.failure().empty()) {
      throw MediaError::make(
          MediaError::recognizerUnavailable,
          "The speech recogniser could not be opened: " + sphinx().library.failure());
    }
    static std::once_flag quiet;
    std::call_once(quiet, [] { sphinx().err_set_logfp(nullptr); });
    const std::string hmm = (dir / "en-us").string();
    const std::string lm = (dir / "en-us.lm.bin").string();
    const std::string dict = (dir / "cmudict-en-us.dict").string();
    config_ =
        sphinx().cmd_ln_init(nullptr, sphinx().ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm",
                             lm.c_str(), "-dict", dict.c_str(), "-logfn", "/dev/null", nullptr);
    if (config_ && search == Search::live) {
      sphinx().cmd_ln_set_float_r(config_, "-beam", 1e-60);
      sphinx().cmd_ln_set_float_r(config_, "-pbeam", 1e-60);
      sphinx().cmd_ln_set_float_r(config_, "-wbeam", 1e-40);
      sphinx().cmd_ln_set_int_r(config_, "-fwdflat", 0);
      // One bit of noise on every sample, as a real microphone has: runs
      // of digital silence otherwise drag the measured mean far away.
      sphinx().cmd_ln_set_int_r(config_, "-dither", 1);
      sphinx().cmd_ln_set_int_r(config_, "-seed", 1);
    }
    if (config_) decoder_ = sphinx().ps_init(config_);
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
    const char* text = sphinx().ps_get_hyp(decoder_, &score);
    return text ? text : "";
  }

 private:
  void release() {
    if (decoder_) sphinx().ps_free(decoder_);
    if (config_) sphinx().cmd_ln_free_r(config_);
    decoder_ = nullptr;
    config_ = nullptr;
  }
  cmd_ln_t* config_ = nullptr;
  ps_decoder_t* decoder_ = nullptr;
};

void startUtterance(ps_decoder_t* decoder) {
  if (sphinx().ps_start_utt(decoder) < 0) {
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

// One live pass. pocketsphinx subtracts a running mean from the voice's
// cepstra, which starts at the model's value and settles only after seconds,
// so the first words of a request were misheard; a second pass over the
// whole request fixed that at twice the work, all of the second pass after
// the release. Here a front end of our own measures the mean of everything
// heard so far (the model's value weighing as the first frames), and the
// decoder gets it before every chunk. The first two seconds are held back
// until they give a mean worth using, then decoded at once; the final result
// is the pass's own hypothesis at the end of the utterance. Wider beams than
// pocketsphinx's defaults keep more candidates, and its flat-lexicon rescoring
// at the end of the utterance is left out: on the benchmark's requests this
// wins more words than the second pass did, for less work, and leaves little
// to do at the release.
struct SpeechDecoder::State {
  explicit State(const std::filesystem::path& dir) : decoder(dir, Search::live) {
    startUtterance(decoder.get());
    front = sphinx().fe_init_auto_r(sphinx().ps_get_config(decoder.get()));
    if (!front) {
      throw MediaError::make(MediaError::recognizerUnavailable,
                             "The speech front end could not be made.");
    }
    sphinx().fe_start_utt(front);
    cepstrumLength = static_cast<std::size_t>(sphinx().fe_get_output_size(front));
    normalisation = sphinx().ps_get_feat(decoder.get())->cmn_struct;
    modelMean.assign(normalisation->cmn_mean, normalisation->cmn_mean + cepstrumLength);
    sums.assign(cepstrumLength, 0);
    frames.assign(kFramesPerCall * cepstrumLength, 0);
    for (std::size_t i = 0; i < kFramesPerCall; ++i) rows.push_back(&frames[i * cepstrumLength]);
  }
  ~State() {
    if (front) sphinx().fe_free(front);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Adds the samples' cepstra to the running sums.
  void measure(std::span<const std::int16_t> samples) {
    const int16* next = samples.data();
    std::size_t left = samples.size();
    while (left > 0) {
      int32 count = static_cast<int32>(kFramesPerCall);
      if (sphinx().fe_process_frames(front, &next, &left, rows.data(), &count, nullptr) < 0 ||
          count == 0) {
        break;
      }
      for (int32 frame = 0; frame < count; ++frame) {
        for (std::size_t i = 0; i < cepstrumLength; ++i) sums[i] += rows[frame][i];
      }
      measured += count;
    }
  }

  // The decoder's mean := what has been heard, with the model's mean
  // weighing as kModelMeanFrames frames.
  void settleMean() {
    std::vector<mfcc_t> mean(cepstrumLength);
    const double weight = kModelMeanFrames + static_cast<double>(measured);
    for (std::size_t i = 0; i < cepstrumLength; ++i) {
      mean[i] = static_cast<mfcc_t>((modelMean[i] * kModelMeanFrames + sums[i]) / weight);
    }
    sphinx().cmn_live_set(normalisation, mean.data());
  }

  void decode(std::span<const std::int16_t> samples) {
    settleMean();
    sphinx().ps_process_raw(decoder.get(), samples.data(), samples.size(), FALSE, FALSE);
  }

  static constexpr std::size_t kFramesPerCall = 64;
  // Held back before decoding starts: two seconds.
  static constexpr std::size_t kHeldSamples = 2 * 16000;
  static constexpr double kModelMeanFrames = 200;

  Pocketsphinx decoder;
  fe_t* front = nullptr;
  cmn_t* normalisation = nullptr;
  std::size_t cepstrumLength = 0;
  std::vector<double> modelMean;
  std::vector<double> sums;
  std::int64_t measured = 0;
  std::vector<mfcc_t> frames;
  std::vector<mfcc_t*> rows;
  std::vector<std::int16_t> held;
  bool decoding = false;
};

SpeechDecoder::SpeechDecoder(const std::filesystem::path& modelDir)
    : state_(std::make_unique<State>(modelDir)) {}

SpeechDecoder::~SpeechDecoder() = default;

void SpeechDecoder::process(std::span<const std::int16_t> samples) {
  if (samples.empty()) return;
  State& state = *state_;
  state.measure(samples);
  if (state.decoding) {
    state.decode(samples);
    return;
  }
  state.held.insert(state.held.end(), samples.begin(), samples.end());
  if (state.held.size() < State::kHeldSamples) return;
  state.decoding = true;
  state.decode(state.held);
  state.held = {};
}

std::string SpeechDecoder::hypothesis() {
  return state_->decoding ? state_->decoder.hypothesis() : "";
}

std::string SpeechDecoder::finish() {
  State& state = *state_;
  if (!state.decoding && !state.held.empty()) state.decode(state.held);
  state.decoding = true;
  state.held = {};
  sphinx().ps_end_utt(state.decoder.get());
  return state.decoder.hypothesis();
}

struct WholeUtteranceDecoder::State {
  explicit State(const std::filesystem::path& dir) : decoder(dir, Search::standard) {}
  Pocketsphinx decoder;
};

WholeUtteranceDecoder::WholeUtteranceDecoder(const std::filesystem::path& modelDir)
    : state_(std::make_unique<State>(modelDir)) {}

WholeUtteranceDecoder::~WholeUtteranceDecoder() = default;

std::string WholeUtteranceDecoder::decode(std::span<const std::int16_t> samples) {
  ps_decoder_t* decoder = state_->decoder.get();
  startUtterance(decoder);
  if (!samples.empty())
    sphinx().ps_process_raw(decoder, samples.data(), samples.size(), FALSE, TRUE);
  sphinx().ps_end_utt(decoder);
  return state_->decoder.hypothesis();
}

}  // namespace tz::detail
