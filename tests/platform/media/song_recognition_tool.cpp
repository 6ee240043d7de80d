// Prints the recognition figures for a catalogue of generated songs, with the
// session's rules or, for comparing, others given on the command line:
//   song_recognition_tool [MINIMUM_ALIGNED [MINIMUM_LEAD [MINIMUM_SPREAD [UNRELATED_SONGS
//                         [MINIMUM_SPREAD_SHARE]]]]]
#include <cstdio>
#include <cstdlib>

#include "song_recognition_trial.h"

int main(int argc, char** argv) {
  using namespace tz::testing;
  tz::SongSessionRules rules;
  // Each argument overrides one rule in order. std::strtoul and std::strtod return 0 for text that
  // is not a number, so such an argument sets that rule to 0.
  if (argc > 1) rules.match.minimumAligned = std::strtoul(argv[1], nullptr, 10);
  if (argc > 2) rules.match.minimumLead = std::strtod(argv[2], nullptr);
  if (argc > 3) rules.match.minimumSpread = std::strtoul(argv[3], nullptr, 10);
  // Twenty songs outside the catalogue unless a fourth argument says otherwise.
  const std::size_t unrelated = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 20;
  if (argc > 5) rules.match.minimumSpreadShare = std::strtod(argv[5], nullptr);
  std::printf(
      "rules: at least %zu aligned landmarks, %.2f times the runner-up, from %zu spans of "
      "the query and %.3f of its spans\n",
      rules.match.minimumAligned, rules.match.minimumLead, rules.match.minimumSpread,
      rules.match.minimumSpreadShare);
  const GeneratedCatalogue catalogue = makeGeneratedCatalogue(50, 11025);
  // 100 excerpts of 4 s each, at 10 dB SNR.
  const RecognitionTrial trial = runRecognitionTrial(catalogue, 100, 10, 4, rules);
  std::printf(
      "songs 50, queries %zu: right %zu, wrong %zu, missed %zu; mean %.2f s, longest %.2f s\n",
      trial.queries, trial.foundRight, trial.foundWrong, trial.missed, trial.meanSecondsToMatch,
      trial.longestSecondsToMatch);
  // With no unrelated songs only silence, white noise and babble are tried. The same three seeded
  // signals also come first in the second call, so the difference counts the unrelated songs
  // alone.
  const std::size_t fromNoise = falseMatches(catalogue, 0, 12, rules);
  const std::size_t fromAll = falseMatches(catalogue, unrelated, 12, rules);
  std::printf(
      "false matches in 12 s each: silence, white noise, babble %zu of 3; songs not in the "
      "catalogue %zu of %zu\n",
      fromNoise, fromAll - fromNoise, unrelated);
}
