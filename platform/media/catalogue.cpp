#include "media/catalogue.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include "foundation/data_root.h"
#include "foundation/url.h"
#include "media/catalogue_audio_file.h"
#include "media/catalogue_index_file.h"

namespace tz {

namespace {

CatalogueEntry withoutLandmarks(const CatalogueEntry& entry) {
  CatalogueEntry copy = entry;
  copy.landmarks.clear();
  copy.landmarks.shrink_to_fit();
  return copy;
}

std::optional<std::string> nonEmpty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

SongCatalogue::SongCatalogue(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path SongCatalogue::defaultFolder() { return dataRoot() / "catalogue"; }
std::filesystem::path SongCatalogue::indexPath() const { return folder_ / "catalogue.index"; }
std::filesystem::path SongCatalogue::artworkFolder() const { return folder_ / "artwork"; }

void SongCatalogue::loadLocked() {
  if (failure_) throw *failure_;
  if (loaded_) return;
  std::optional<CatalogueIndexContents> contents;
  try {
    contents = readCatalogueIndex(indexPath());
  } catch (const Error& error) {
    if (error.code() == static_cast<std::int64_t>(CatalogueErrorCode::futureVersion)) {
      failure_ = error;
      throw;
    }
    if (error.code() != static_cast<std::int64_t>(CatalogueErrorCode::damaged)) throw;
    setAsideLocked(error.localizedDescription(), {}, 0);
    loaded_ = true;
    return;
  }
  if (contents) {
    entries_ = std::move(contents->entries);
    nextId_ = contents->nextId;
    for (const CatalogueEntry& entry : entries_) {
      const auto number = std::strtoull(entry.id.c_str(), nullptr, 10);
      if (number >= nextId_) nextId_ = number + 1;
    }
    if (contents->damaged) {
      setAsideLocked("The song catalogue index is damaged.", entries_, contents->announcedCount);
    }
  }
  loaded_ = true;
}

void SongCatalogue::setAsideLocked(const std::string& reason,
                                   const std::vector<CatalogueEntry>& recovered,
                                   std::uint32_t announced) {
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
  std::filesystem::rename(indexPath(), aside, error);
  if (error) {
    throw catalogueError(CatalogueErrorCode::unwritable,
                         reason + " It could not be set aside: " + error.message() + ".");
  }
  if (!recovered.empty()) writeCatalogueIndex(indexPath(), recovered, nextId_);
  std::string message = reason + " ";
  if (announced > 0) {
    message += std::to_string(recovered.size()) + " of " + std::to_string(announced) +
               " songs were kept. ";
  }
  message += "The damaged file is kept as " + aside.string() + ".";
  warning_ = message;
}

std::optional<std::string> SongCatalogue::loadWarning() {
  std::lock_guard lock(mutex_);
  loadLocked();
  return warning_;
}

std::string SongCatalogue::writeArtworkLocked(const std::string& id, const std::string& bytes,
                                              const std::string& extension) {
  std::filesystem::create_directories(artworkFolder());
  const std::string name = id + "." + extension;
  std::filesystem::path temporary = artworkFolder() / (name + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
  const std::filesystem::path absolute = std::filesystem::absolute(file, error).lexically_normal();
  if (error || !std::filesystem::is_regular_file(absolute, error)) {
    throw catalogueError(CatalogueErrorCode::badAudio, file.string() + ": no such file.");
  }
  {
    // A newer index must stop the work before the slow part.
    std::lock_guard lock(mutex_);
    loadLocked();
  }
  CatalogueAudio audio = fingerprintAudioFile(absolute);
  CatalogueTags tags = readCatalogueTags(absolute);

  std::lock_guard lock(mutex_);
  loadLocked();
  CatalogueEntry entry;
  entry.title = tags.title.empty() ? audio.title : tags.title;
  entry.artist = tags.artist.empty() ? audio.artist : tags.artist;
  entry.url = tags.url;
  entry.filePath = absolute.string();
  entry.durationSeconds = audio.durationSeconds;
  entry.landmarks = std::move(audio.landmarks);

  std::vector<CatalogueEntry> updated = entries_;
  std::uint64_t nextId = nextId_;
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
  if (existing != updated.end()) {
    *existing = entry;
  } else {
    updated.push_back(entry);
  }
  std::filesystem::create_directories(folder_, error);
  writeCatalogueIndex(indexPath(), updated, nextId);
  if (!oldArtwork.empty() && oldArtwork != entry.artworkFile) {
    std::filesystem::remove(artworkFolder() / oldArtwork, error);
  }
  entries_ = std::move(updated);
  nextId_ = nextId;
  snapshot_.reset();
  return withoutLandmarks(entry);
}

bool SongCatalogue::remove(const std::string& id) {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::vector<CatalogueEntry> updated = entries_;
  auto found = std::find_if(updated.begin(), updated.end(),
                            [&](const CatalogueEntry& e) { return e.id == id; });
  if (found == updated.end()) return false;
  const std::string artwork = found->artworkFile;
  updated.erase(found);
  writeCatalogueIndex(indexPath(), updated, nextId_);
  if (!artwork.empty()) {
    std::error_code error;
    std::filesystem::remove(artworkFolder() / artwork, error);
  }
  entries_ = std::move(updated);
  snapshot_.reset();
  return true;
}

std::vector<CatalogueEntry> SongCatalogue::entries() {
  std::lock_guard lock(mutex_);
  loadLocked();
  std::vector<CatalogueEntry> list;
  list.reserve(entries_.size());
  for (const CatalogueEntry& entry : entries_) list.push_back(withoutLandmarks(entry));
  return list;
}

std::optional<CatalogueSong> SongCatalogue::song(const std::string& id) {
  std::lock_guard lock(mutex_);
  loadLocked();
  for (const CatalogueEntry& entry : entries_) {
    if (entry.id != id) continue;
    CatalogueSong song{entry.id, nonEmpty(entry.title), nonEmpty(entry.artist), std::nullopt,
                       entry.filePath};
    if (!entry.artworkFile.empty()) {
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
  if (!snapshot_) snapshot_ = std::make_shared<const CatalogueSnapshot>(entries_, artworkFolder());
  return snapshot_;
}

}  // namespace tz
