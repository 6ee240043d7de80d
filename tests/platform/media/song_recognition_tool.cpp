// Prints the recognition figures for a catalogue of generated songs.
#include <cstdio>

#include "song_recognition_trial.h"

int main() {
  using namespace tz::testing;
  const GeneratedCatalogue catalogue = makeGeneratedCatalogue(50, 11025);
  const tz::SongSessionRules rules;
  const RecognitionTrial trial = runRecognitionTrial(catalogue, 100, 10, 4, rules);
  std::printf(
      "songs 50, queries %zu: right %zu, wrong %zu, missed %zu; mean %.2f s, longest %.2f s\n",
      trial.queries, trial.foundRight, trial.foundWrong, trial.missed, trial.meanSecondsToMatch,
      trial.longestSecondsToMatch);
  const std::size_t fromNoise = falseMatches(catalogue, 0, 12, rules);
  const std::size_t fromAll = falseMatches(catalogue, 20, 12, rules);
  std::printf(
      "false matches in 12 s each: silence, white noise, babble %zu of 3; songs not in the "
      "catalogue %zu of 20\n",
      fromNoise, fromAll - fromNoise);
}
