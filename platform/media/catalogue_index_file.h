#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "media/catalogue_entry.h"
#include "media/song_index.h"

namespace tz {

// The catalogue index file, numbers little-endian:
// - a header: magic "TZSONGIX", format version, song count, next id, where
//   the landmarks start, how many there are, the CRC-32 of their directory,
//   and the CRC-32 of the header;
// - one record per song (id, tags, files, duration), each
//   with its length and CRC-32, so a damaged or cut file still gives every
//   whole record before the damage;
// - the landmarks, 8-byte aligned, laid out as SongIndex searches them: a
//   directory of kSongIndexBuckets + 1 starts, then the entries sorted by
//   hash, song position and time. The file is mapped and searched in place.
// Format 1 kept each song's landmarks inside its record; it is still read.
inline constexpr std::uint32_t kCatalogueIndexVersion = 2;

inline constexpr const char* kCatalogueErrorDomain = "tz.Catalogue";
enum class CatalogueErrorCode : std::int64_t {
  unreadable = 1,     // the file cannot be read
  damaged = 2,        // not an index, or damaged before its first record
  futureVersion = 3,  // written by a newer program
  unwritable = 4,
  badAudio = 5,
  notFound = 6,
};
Error catalogueError(CatalogueErrorCode code, std::string description);

// What an index file holds.
struct CatalogueIndexContents {
  // The songs, without landmarks (the index holds them).
  std::vector<CatalogueEntry> entries;
  std::uint64_t nextId = 1;
  // The landmarks, song numbers being positions in `entries`; searched in
  // place over the file when it is of the current format.
  std::shared_ptr<const SongIndex> index;
  // The format the file was written in.
  std::uint32_t version = kCatalogueIndexVersion;
  // Set when part of the file was unreadable: the entries are the whole
  // records found before the damage.
  bool damaged = false;
  // Set when the landmarks were damaged: the songs are kept without them.
  bool landmarksLost = false;
  // The song count the header announced.
  std::uint32_t announcedCount = 0;
};

// Reads the index at `path`; nullopt when there is no file. Throws a
// catalogue error (damaged, futureVersion, unreadable) when nothing of it
// can be used; a file damaged after its header comes back with `damaged` set.
std::optional<CatalogueIndexContents> readCatalogueIndex(const std::filesystem::path& path);

// The file's bytes for songs that carry their landmarks.
std::string encodeCatalogueIndex(const std::vector<CatalogueEntry>& entries, std::uint64_t nextId);
// Decodes the bytes of an index file (see readCatalogueIndex).
CatalogueIndexContents decodeCatalogueIndex(const std::string& bytes);

// Appends the entries of one bucket, in index order, to `out`.
using CatalogueBucketSource =
    std::function<void(std::uint32_t bucket, std::vector<SongIndexEntry>& out)>;
// The buckets of `index`, keeping song numbers below `songCount`.
CatalogueBucketSource bucketsOf(const SongIndex& index, std::uint32_t songCount = UINT32_MAX);

// Writes the index through a temporary file in the same folder, flushed and
// then renamed over `path`, so a reader sees the old or the new file whole.
// `entries` are the songs (their landmarks are not used); `buckets` gives
// the landmarks bucket by bucket, song numbers being positions in `entries`.
void writeCatalogueIndex(const std::filesystem::path& path,
                         const std::vector<CatalogueEntry>& entries, std::uint64_t nextId,
                         const CatalogueBucketSource& buckets);
// The same for songs that carry their landmarks.
void writeCatalogueIndex(const std::filesystem::path& path,
                         const std::vector<CatalogueEntry>& entries, std::uint64_t nextId);

}  // namespace tz
