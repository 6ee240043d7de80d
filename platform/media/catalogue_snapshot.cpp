/*
 * Holds a catalogue's entries together with a SongIndex of their landmarks, song numbers being
 * positions in the entry list. One constructor builds and seals the index from the entries' own
 * landmarks; the other takes an index already made. mediaItem, find and artworkPath only read the
 * entries, with artworkPath joining the artwork folder to an entry's file name.
 */
#include "media/catalogue_snapshot.h"

#include "foundation/url.h"

namespace tz {

namespace {

// Empty tag text becomes nullopt, so the media item leaves the field unset rather than holding "".
std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

CatalogueSnapshot::CatalogueSnapshot(std::vector<CatalogueEntry> entries,
                                     std::filesystem::path artworkFolder)
    : entries_(std::move(entries)), artworkFolder_(std::move(artworkFolder)) {
  auto index = std::make_shared<SongIndex>();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    index->add(static_cast<std::uint32_t>(i), entries_[i].landmarks);
    // Swapping with an empty SongLandmarks releases the landmarks' memory rather than only
    // clearing them; from here on the index holds them.
    SongLandmarks().swap(entries_[i].landmarks);
  }
  index->seal();
  index_ = std::move(index);
}

CatalogueSnapshot::CatalogueSnapshot(std::vector<CatalogueEntry> entries,
                                     std::shared_ptr<const SongIndex> index,
                                     std::filesystem::path artworkFolder)
    : entries_(std::move(entries)),
      artworkFolder_(std::move(artworkFolder)),
      index_(index ? std::move(index) : std::make_shared<const SongIndex>()) {}

SongMediaItem CatalogueSnapshot::mediaItem(std::size_t position) const {
  const CatalogueEntry& entry = entries_.at(position);
  SongMediaItem item;
  item.catalogueId = entry.id;
  item.title = nonEmpty(entry.title);
  item.artist = nonEmpty(entry.artist);
  item.subtitle = item.artist;
  item.webURL = nonEmpty(entry.url);
  if (auto artwork = artworkPath(entry)) {
    item.artworkURL = URL::fileURLWithPath(artwork->string()).absoluteString();
  }
  return item;
}

// Linear search that returns the first entry with that id, or nullptr when there is none.
const CatalogueEntry* CatalogueSnapshot::find(const std::string& id) const {
  for (const CatalogueEntry& entry : entries_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

std::optional<std::filesystem::path> CatalogueSnapshot::artworkPath(
    const CatalogueEntry& entry) const {
  if (entry.artworkFile.empty()) return std::nullopt;
  return artworkFolder_ / entry.artworkFile;
}

}  // namespace tz
