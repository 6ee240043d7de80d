#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "media/catalogue_entry.h"

namespace tz {

// The catalogue index file: a header (magic "TZSONGIX", format version, song
// count, next id, header checksum), then one record per song, each with its
// length and CRC-32 so a damaged or cut file still gives every whole record
// before the damage. Numbers are little-endian.
inline constexpr std::uint32_t kCatalogueIndexVersion = 1;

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
  std::vector<CatalogueEntry> entries;
  std::uint64_t nextId = 1;
  // Set when part of the file was unreadable: the entries are the whole
  // records found before the damage.
  bool damaged = false;
  // The song count the header announced.
  std::uint32_t announcedCount = 0;
};

// Reads the index at `path`; nullopt when there is no file. Throws a
// catalogue error (damaged, futureVersion, unreadable) when nothing of it
// can be used; a file damaged after its header comes back with `damaged` set.
std::optional<CatalogueIndexContents> readCatalogueIndex(const std::filesystem::path& path);

// The file's bytes for `contents`.
std::string encodeCatalogueIndex(const std::vector<CatalogueEntry>& entries, std::uint64_t nextId);
// Decodes the bytes of an index file (see readCatalogueIndex).
CatalogueIndexContents decodeCatalogueIndex(const std::string& bytes);

// Writes the index through a temporary file in the same folder, flushed and
// then renamed over `path`, so a reader sees the old or the new file whole.
void writeCatalogueIndex(const std::filesystem::path& path,
                         const std::vector<CatalogueEntry>& entries, std::uint64_t nextId);

}  // namespace tz
