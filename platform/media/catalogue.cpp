/*
 * Keeps a song catalogue on disk as one index file holding entries and landmark buckets, with
 * cover images in an artwork folder beside it. Every public call takes the mutex and calls
 * loadLocked, which rereads the file only when its stat stamp has changed. A future-version error
 * is remembered and thrown on every later call. Changes build a full new entry list and a source
 * that yields each bucket's landmarks; writeLocked then writes the file and reads it back, so
 * entries_ and index_ come from the written file. A damaged index is renamed aside and what was
 * recovered is rewritten, and an older format is rewritten in the current one.
 */
#include "media/catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "foundation/data_root.h"
#include "foundation/url.h"
#include "media/catalogue_audio_file.h"
#include "media/catalogue_index_file.h"

namespace tz {

namespace {

// Stored entries carry no landmarks, which live only in the index buckets; shrink_to_fit drops the
// copied capacity.
CatalogueEntry withoutLandmarks(const CatalogueEntry& entry) {
  CatalogueEntry copy = entry;
  copy.landmarks.clear();
  copy.landmarks.shrink_to_fit();
  return copy;
}

// An empty title or artist becomes no value in a CatalogueSong.
std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// A new entry for the audio file at `absolute`, its tags before what the
// audio itself names.
CatalogueEntry entryOf(const std::filesystem::path& absolute, CatalogueAudio audio,
                       const CatalogueTags& tags) {
  CatalogueEntry entry;
  entry.title = tags.title.empty() ? audio.title : tags.title;
  entry.artist = tags.artist.empty() ? audio.artist : tags.artist;
  entry.url = tags.url;
  entry.filePath = absolute.string();
  entry.durationSeconds = audio.durationSeconds;
  entry.landmarks = std::move(audio.landmarks);
  return entry;
}

// The buckets of `old` (its songs below `oldCount`, less `replaced`) merged
// with those of `added`, which must outlive the source.
CatalogueBucketSource mergedBuckets(std::shared_ptr<const SongIndex> old, std::uint32_t oldCount,
                                    std::optional<std::uint32_t> replaced, const SongIndex& added) {
  // kept is a buffer owned by the mutable lambda and reused across buckets. std::merge needs both
  // the kept entries and the fresh bucket in SongIndexEntryOrder and writes its output in that
  // order.
  return [old = std::move(old), oldCount, replaced, &added, kept = std::vector<SongIndexEntry>()](
             std::uint32_t bucket, std::vector<SongIndexEntry>& out) mutable {
    kept.clear();
    if (old) {
      for (const SongIndexEntry& e : old->bucket(bucket)) {
        // Entries at or beyond oldCount belong to no current song. The replaced position is
        // dropped so its landmarks come only from `added`. Comparing with an empty optional is
        // always unequal, so without a replacement only the count filter applies.
        if (e.song < oldCount && e.song != replaced) kept.push_back(e);
      }
    }
    const std::span<const SongIndexEntry> fresh = added.bucket(bucket);
    std::merge(kept.begin(), kept.end(), fresh.begin(), fresh.end(), std::back_inserter(out),
               SongIndexEntryOrder{});
  };
}

}  // namespace

SongCatalogue::SongCatalogue(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SongCatalogue::defaultFolder() { return dataRoot() / "catalogue"; }
std::filesystem::path SongCatalogue::indexPath() const { return folder_ / "catalogue.index"; }
std::filesystem::path SongCatalogue::artworkFolder() const { return folder_ / "artwork"; }

SongCatalogue::FileStamp SongCatalogue::stampOfIndex() const {
  struct stat info {};
  if (::stat(indexPath().c_str(), &info) != 0) return {};
  // The stamp combines device, inode, size and nanosecond modification time. Seconds times 1e9
  // plus nanoseconds gives one signed count. A failing stat returns the default stamp.
  return {true, static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

void SongCatalogue::loadLocked() {
  // A remembered future-version failure blocks every call without reading the file again.
  if (failure_) throw *failure_;
  if (loaded_ && stampOfIndex() == stamp_) return;
  // State is cleared before reading, so a read that throws leaves the catalogue empty and
  // unloaded, and the next call tries again.
  loaded_ = false;
  snapshot_.reset();
  entries_.clear();
  index_.reset();
  readLocked();
  // The stamp is taken after reading, which may have upgraded or set aside the file, so it
  // describes the file as left.
  stamp_ = stampOfIndex();
  loaded_ = true;
}

void SongCatalogue::readLocked() {
  std::optional<CatalogueIndexContents> contents;
  try {
    contents = readCatalogueIndex(indexPath());
  } catch (const Error& error) {
    // Only a future-version error is remembered. A damaged file is set aside, and any other error
    // propagates without changing failure_.
    if (error.code() == static_cast<std::int64_t>(CatalogueErrorCode::futureVersion)) {
      failure_ = error;
      throw;
    }
    if (error.code() != static_cast<std::int64_t>(CatalogueErrorCode::damaged)) throw;
    // Nothing was recovered, so the whole file goes aside and no entries are kept.
    setAsideLocked(error.localizedDescription(), {}, nullptr, 0, false);
    return;
  }
  if (!contents) return;
  entries_ = std::move(contents->entries);
  index_ = std::move(contents->index);
  nextId_ = contents->nextId;
  for (const CatalogueEntry& entry : entries_) {
    // nextId is raised past the largest numeric id, so ids stay unique even when the stored
    // counter lags: ids 3 and 7 with a stored nextId of 5 give 8. An id that is not a number
    // parses as 0.
    const auto number = std::strtoull(entry.id.c_str(), nullptr, 10);
    if (number >= nextId_) nextId_ = number + 1;
  }
  if (contents->damaged) {
    // The file was only partly readable: it is set aside, and the recovered entries and index are
    // written to a new file.
    setAsideLocked("The song catalogue index is damaged.", entries_, index_,
                   contents->announcedCount, contents->landmarksLost);
  } else if (contents->version < kCatalogueIndexVersion) {
    upgradeLocked();
  }
}

void SongCatalogue::writeLocked(const std::vector<CatalogueEntry>& updated, std::uint64_t nextId,
                                const CatalogueBucketSource& buckets) {
  writeCatalogueIndex(indexPath(), updated, nextId, buckets);
  // The written file is read back, so its landmarks are searched in place.
  snapshot_.reset();
  entries_.clear();
  index_.reset();
  std::optional<CatalogueIndexContents> contents = readCatalogueIndex(indexPath());
  // A missing or damaged read-back throws as unreadable, with entries_ and index_ left empty.
  if (!contents || contents->damaged) {
    throw catalogueError(CatalogueErrorCode::unreadable,
                         "The song catalogue index " + indexPath().string() +
                             " could not be read back after writing.");
  }
  entries_ = std::move(contents->entries);
  index_ = std::move(contents->index);
  // nextId comes from the caller, not from the file read back.
  nextId_ = nextId;
}

// The older format keeps its landmarks inside the song records: the file is
// rewritten with them sorted, so later starts search it in place. The old
// file stays beside it under another name.
void SongCatalogue::upgradeLocked() {
  std::filesystem::path old = indexPath();
  old += ".format-1";
  std::error_code error;
  // An existing .format-1 file is left as it is, and a failure to link is ignored.
  if (!std::filesystem::exists(old, error))
    std::filesystem::create_hard_link(indexPath(), old, error);
  // These copies are needed because writeLocked clears entries_ and index_. The shared_ptr also
  // keeps the old index alive while its buckets are read.
  const std::shared_ptr<const SongIndex> index = index_;
  const std::vector<CatalogueEntry> entries = entries_;
  try {
    writeLocked(entries, nextId_, bucketsOf(*index, static_cast<std::uint32_t>(entries.size())));
  } catch (const Error&) {
    // A folder that cannot be written keeps working from the old file.
    entries_ = entries;
    index_ = index;
  }
}

void SongCatalogue::setAsideLocked(const std::string& reason,
                                   const std::vector<CatalogueEntry>& recovered,
                                   const std::shared_ptr<const SongIndex>& index,
                                   std::uint32_t announced, bool landmarksLost) {
  // The set-aside name carries the seconds since the epoch, plus a numbered suffix while that name
  // exists: catalogue.index.damaged-S, then -S-1, then -S-2.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  std::filesystem::path aside = indexPath();
  aside += ".damaged-" + std::to_string(seconds);
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = indexPath();
    aside += ".damaged-" + std::to_string(seconds) + "-" + std::to_string(n);
  }
  std::error_code error;
  // If the index cannot be moved, the error is thrown as unwritable and the index stays in place.
  std::filesystem::rename(indexPath(), aside, error);
  if (error) {
    throw catalogueError(CatalogueErrorCode::unwritable,
                         reason + " It could not be set aside: " + error.message() + ".");
  }
  if (!recovered.empty()) {
    // The index lives in the renamed file's mapping while it is copied.
    const std::vector<CatalogueEntry> kept = recovered;
    // The arguments may be entries_ and index_ themselves, which writeLocked clears, so they are
    // copied first.
    const std::shared_ptr<const SongIndex> keptIndex = index;
    // With landmarks lost, the rewritten file has entries but empty buckets.
    const CatalogueBucketSource none = [](std::uint32_t, std::vector<SongIndexEntry>&) {};
    writeLocked(kept, nextId_,
                keptIndex && !landmarksLost
                    ? bucketsOf(*keptIndex, static_cast<std::uint32_t>(kept.size()))
                    : none);
  } else {
    entries_.clear();
    index_.reset();
  }
  std::string message = reason + " ";
  // announced is 0 when the whole file was lost, so no count is given. With 12 recovered of 15
  // announced, the message says "12 of 15 songs were kept."
  if (announced > 0) {
    message += std::to_string(recovered.size()) + " of " + std::to_string(announced) +
               " songs were kept. ";
  }
  if (landmarksLost && !recovered.empty()) {
    message +=
        "Their fingerprints were lost: add their files again with \"tezmo catalogue add\" so "
        "they can be recognised. ";
  }
  message += "The damaged file is kept as " + aside.string() + ".";
  // loadWarning returns this message from then on.
  warning_ = message;
}

std::optional<std::string> SongCatalogue::loadWarning() {
  std::lock_guard lock(mutex_);
  // The warning is read after loading, so it covers a set-aside done during this very call;
  // loadLocked may throw instead.
  loadLocked();
  return warning_;
}

std::string SongCatalogue::writeArtworkLocked(const std::string& id, const std::string& bytes,
                                              const std::string& extension) {
  std::filesystem::create_directories(artworkFolder());
  const std::string name = id + "." + extension;
  // The image is written under a .tmp name and then renamed, so the final name never holds a
  // partly written image.
  std::filesystem::path temporary = artworkFolder() / (name + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An empty name leaves the entry without artwork when writing fails.
    if (!out) return {};
  }
  std::error_code error;
  std::filesystem::rename(temporary, artworkFolder() / name, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return {};
  }
  return name;
}

CatalogueEntry SongCatalogue::add(const std::filesystem::path& file) {
  std::error_code error;
  // The path is made absolute and lexically normalised so a re-added file matches its stored
  // filePath; symbolic links are not resolved.
  const std::filesystem::path absolute = std::filesystem::absolute(file, error).lexically_normal();
  if (error || !std::filesystem::is_regular_file(absolute, error)) {
    throw catalogueError(CatalogueErrorCode::badAudio, file.string() + ": no such file.");
  }
  {
    // A newer index must stop the work before the slow part.
    std::lock_guard lock(mutex_);
    loadLocked();
  }
  // Fingerprinting and tag reading run without the lock, so other calls are not held up by them.
  CatalogueAudio audio = fingerprintAudioFile(absolute);
  CatalogueTags tags = readCatalogueTags(absolute);

  std::lock_guard lock(mutex_);
  // The index is loaded again because another thread or process may have changed it in the
  // meantime.
  loadLocked();
  CatalogueEntry entry = entryOf(absolute, std::move(audio), tags);
  std::vector<CatalogueEntry> updated = entries_;
  std::uint64_t nextId = nextId_;
  // A file already listed by path is replaced in place and keeps its id and position. Otherwise it
  // gets the next id and goes at the end.
  auto existing = std::find_if(updated.begin(), updated.end(), [&](const CatalogueEntry& e) {
    return e.filePath == entry.filePath;
  });
  std::string oldArtwork;
  if (existing != updated.end()) {
    entry.id = existing->id;
    oldArtwork = existing->artworkFile;
  } else {
    entry.id = std::to_string(nextId++);
  }
  if (!tags.coverBytes.empty())
    entry.artworkFile = writeArtworkLocked(entry.id, tags.coverBytes, tags.coverExtension);
  // For a new song existing is end(), so position equals the old count, which is the index the
  // pushed entry gets: 4 entries give position 4.
  const auto position = static_cast<std::uint32_t>(existing - updated.begin());
  const bool replacing = existing != updated.end();
  SongIndex added;
  // added holds only this song's landmarks, under the position the song will have in the written
  // list.
  added.add(position, entry.landmarks);
  added.seal();
  CatalogueEntry stored = withoutLandmarks(entry);
  if (replacing) {
    *existing = stored;
  } else {
    updated.push_back(stored);
  }
  // The landmarks so far, less the replaced song's, merged with the new ones.
  const auto oldCount = static_cast<std::uint32_t>(entries_.size());
  const CatalogueBucketSource buckets =
      mergedBuckets(index_, oldCount, replacing ? std::optional(position) : std::nullopt, added);
  std::filesystem::create_directories(folder_, error);
  // mergedBuckets holds its own pointer to the old index, so clearing index_ inside writeLocked
  // does not free buckets still being read.
  writeLocked(updated, nextId, buckets);
  // Taking the new stamp lets the next loadLocked treat this write as already loaded.
  stamp_ = stampOfIndex();
  // The old image is removed only after a successful write, and only when the name changed, as
  // when 7.png is replaced by 7.jpg.
  if (!oldArtwork.empty() && oldArtwork != entry.artworkFile) {
    std::filesystem::remove(artworkFolder() / oldArtwork, error);
  }
  return stored;
}

bool SongCatalogue::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::vector<CatalogueEntry> updated = entries_;
  auto found = std::find_if(updated.begin(), updated.end(),
                            [&](const CatalogueEntry& e) { return e.id == id; });
  if (found == updated.end()) return false;
  const std::string artwork = found->artworkFile;
  const auto position = static_cast<std::uint32_t>(found - updated.begin());
  updated.erase(found);
  // The removed song's landmarks go; later songs move down one position,
  // which keeps every bucket in order.
  const std::shared_ptr<const SongIndex> old = index_;
  const auto oldCount = static_cast<std::uint32_t>(entries_.size());
  // The locals are captured by reference; the lambda runs only inside writeLocked, while they are
  // alive.
  const CatalogueBucketSource buckets = [&](std::uint32_t bucket,
                                            std::vector<SongIndexEntry>& out) {
    if (!old) return;
    for (SongIndexEntry e : old->bucket(bucket)) {
      if (e.song >= oldCount || e.song == position) continue;
      // With position 2 removed, songs 0 and 1 stay, song 2 is dropped, and song 3 becomes 2.
      if (e.song > position) --e.song;
      out.push_back(e);
    }
  };
  writeLocked(updated, nextId_, buckets);
  stamp_ = stampOfIndex();
  if (!artwork.empty()) {
    std::error_code error;
    // The image is removed only after the index no longer names it; errors are ignored.
    std::filesystem::remove(artworkFolder() / artwork, error);
  }
  return true;
}

std::vector<CatalogueEntry> SongCatalogue::entries() {
  std::lock_guard lock(mutex_);
  loadLocked();
  return entries_;
}

std::optional<CatalogueSong> SongCatalogue::song(const std::string& id) {
  std::lock_guard lock(mutex_);
  loadLocked();
  for (const CatalogueEntry& entry : entries_) {
    if (entry.id != id) continue;
    CatalogueSong song{entry.id, nonEmpty(entry.title), nonEmpty(entry.artist), std::nullopt,
                       entry.filePath};
    if (!entry.artworkFile.empty()) {
      // artworkURL stays empty unless the entry names an artwork file.
      song.artworkURL =
          URL::fileURLWithPath((artworkFolder() / entry.artworkFile).string()).absoluteString();
    }
    return song;
  }
  return std::nullopt;
}

std::shared_ptr<const CatalogueSnapshot> SongCatalogue::snapshot() {
  std::lock_guard lock(mutex_);
  loadLocked();
  // One snapshot is built per load and shared. loadLocked and writeLocked reset it when the file
  // changes, so a snapshot a caller already holds stays usable but shows the older state.
  if (!snapshot_)
    snapshot_ = std::make_shared<const CatalogueSnapshot>(entries_, index_, artworkFolder());
  return snapshot_;
}

}  // namespace tz
