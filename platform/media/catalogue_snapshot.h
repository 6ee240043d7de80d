#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/catalogue_entry.h"
#include "media/song_index.h"
#include "media/song_media_item.h"

namespace tz {

// The catalogue as it was at one moment, ready to match against. Immutable
// once made, so any thread may read it.
class CatalogueSnapshot {
 public:
  // Songs that carry their landmarks; the index is built from them.
  CatalogueSnapshot(std::vector<CatalogueEntry> entries, std::filesystem::path artworkFolder);
  // Songs and an index whose song numbers are positions in `entries`.
  CatalogueSnapshot(std::vector<CatalogueEntry> entries, std::shared_ptr<const SongIndex> index,
                    std::filesystem::path artworkFolder);

  // Entries without their landmarks (the index holds them).
  const std::vector<CatalogueEntry>& entries() const { return entries_; }
  const SongIndex& index() const { return *index_; }

  // The media item of entry number `position`.
  SongMediaItem mediaItem(std::size_t position) const;
  // The entry with `id`.
  const CatalogueEntry* find(const std::string& id) const;
  // The cover's file, when the entry has one.
  std::optional<std::filesystem::path> artworkPath(const CatalogueEntry& entry) const;

 private:
  std::vector<CatalogueEntry> entries_;
  std::filesystem::path artworkFolder_;
  std::shared_ptr<const SongIndex> index_;
};

}  // namespace tz
