#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "media/catalogue_snapshot.h"
#include "media/song_session.h"

namespace tz::testing {

// A catalogue of generated songs (30 to 60 seconds each, seeded by
// `firstSeed` plus their number) at `sampleRate`, with their audio kept for
// making queries.
struct GeneratedCatalogue {
  double sampleRate = 0;
  std::vector<std::vector<float>> songs;
  std::shared_ptr<const CatalogueSnapshot> snapshot;
};
GeneratedCatalogue makeGeneratedCatalogue(std::size_t songCount, double sampleRate,
                                          std::uint64_t firstSeed = 1000);

// What a run of noisy excerpts gave.
struct RecognitionTrial {
  std::size_t queries = 0;
  std::size_t foundRight = 0;  // the right song within the allowed audio
  std::size_t foundWrong = 0;  // another song was reported
  std::size_t missed = 0;
  double meanSecondsToMatch = 0;  // over the right finds
  double longestSecondsToMatch = 0;
};

// Excerpts at seeded random offsets, with a gain change halfway and white or
// babble noise (alternately) at `snrDb`, streamed in 2048-frame buffers into
// a fresh session each; a find counts when it comes within `maxSeconds`.
RecognitionTrial runRecognitionTrial(const GeneratedCatalogue& catalogue, std::size_t queries,
                                     double snrDb, double maxSeconds,
                                     const SongSessionRules& rules = {});

// How many of `count` generated songs that are not in the catalogue (seeded
// from `firstSeed`), `seconds` each under white or babble noise (alternately)
// at `snrDb`, were given a name.
std::size_t namedUnrelatedSongs(const GeneratedCatalogue& catalogue, std::size_t count,
                                double seconds, double snrDb, std::uint64_t firstSeed,
                                const SongSessionRules& rules = {});

// How many of these gave any match: silence, white noise, babble, and songs
// that are not in the catalogue, `seconds` of each.
std::size_t falseMatches(const GeneratedCatalogue& catalogue, std::size_t unrelatedSongs,
                         double seconds, const SongSessionRules& rules = {});

}  // namespace tz::testing
