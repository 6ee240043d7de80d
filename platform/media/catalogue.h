#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "media/catalogue_entry.h"
#include "media/catalogue_index_file.h"
#include "media/catalogue_snapshot.h"

namespace tz {

// A song as the player and the match screen need it.
struct CatalogueSong {
  std::string id;
  std::optional<std::string> title;
  std::optional<std::string> artist;
  std::optional<std::string> artworkURL;
  std::string filePath;

  friend bool operator==(const CatalogueSong&, const CatalogueSong&) = default;
};

// The local song catalogue in one folder: the index file "catalogue.index"
// and the covers in "artwork". The index is read on first use and again
// whenever the file changes (another process may add songs); its landmarks
// are searched in place over the mapped file. An index of the older format
// is rewritten in the current one, the old file kept as
// "catalogue.index.format-1". A damaged index is renamed aside
// ("catalogue.index.damaged-<time>") and every whole song record in it is
// kept and written back; an index from a newer version makes every operation
// fail with its message and is never written. Safe to use from any thread.
class SongCatalogue {
 public:
  explicit SongCatalogue(std::filesystem::path folder);
  // "catalogue" in the app's data folder.
  static std::filesystem::path defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path indexPath() const;
  std::filesystem::path artworkFolder() const;

  // Fingerprints the file and reads its tags, then adds it, or replaces the
  // entry of the same file (keeping its id). Throws a catalogue error with a
  // plain message; the catalogue is then unchanged. Returns the entry
  // without its landmarks.
  CatalogueEntry add(const std::filesystem::path& file);
  // False when no song has the id.
  bool remove(const std::string& id);
  // The entries in the order they were added, without landmarks.
  std::vector<CatalogueEntry> entries();
  // The song with `id`, for playback.
  std::optional<CatalogueSong> song(const std::string& id);
  // The catalogue to match against; the same object until the next change.
  std::shared_ptr<const CatalogueSnapshot> snapshot();

  // What happened to a damaged index when it was loaded, if anything.
  std::optional<std::string> loadWarning();

 private:
  // The file's identity, to notice when it is replaced.
  struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };
  FileStamp stampOfIndex() const;
  void loadLocked();
  void readLocked();
  void setAsideLocked(const std::string& reason, const std::vector<CatalogueEntry>& recovered,
                      const std::shared_ptr<const SongIndex>& index, std::uint32_t announced,
                      bool landmarksLost);
  void upgradeLocked();
  // Writes `updated` with landmarks from `buckets`, then reads the file back.
  void writeLocked(const std::vector<CatalogueEntry>& updated, std::uint64_t nextId,
                   const CatalogueBucketSource& buckets);
  std::string writeArtworkLocked(const std::string& id, const std::string& bytes,
                                 const std::string& extension);

  const std::filesystem::path folder_;
  std::mutex mutex_;
  bool loaded_ = false;
  std::optional<Error> failure_;
  FileStamp stamp_;
  // The songs without landmarks, and their landmarks by position.
  std::vector<CatalogueEntry> entries_;
  std::shared_ptr<const SongIndex> index_;
  std::uint64_t nextId_ = 1;
  std::optional<std::string> warning_;
  std::shared_ptr<const CatalogueSnapshot> snapshot_;
};

}  // namespace tz
