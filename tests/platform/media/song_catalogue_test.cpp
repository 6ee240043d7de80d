/*
 * Tests the song catalogue from end to end. It covers adding audio files of several formats and
 * finding them by id and by matching excerpts against the fingerprint index. It also covers
 * removal, tags and cover art, refusal of bad files, memory use on a very long file, index files
 * that are newer, damaged or of the first format, changes made through a second catalogue over the
 * same folder, and the command line. The fixture keeps each generated song's samples by file name,
 * so excerpts can later be fingerprinted from exactly the audio that was written. A hand-built
 * first-format index checks decoding against bytes that the program's writer did not produce.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "media/catalogue.h"
#include "media/catalogue_command.h"
#include "media/catalogue_index_file.h"
#include "media/song_fingerprint.h"
#include "media/song_resampler.h"
#include "song_audio_files.h"
#include "song_test_audio.h"
#include "temporary_folder.h"

namespace tz {
namespace {

using testing::AudioFileKind;

// Reads the whole file as raw bytes, so index files can be compared byte for byte before and after
// an operation.
std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncates and writes exactly `bytes`. The temporary stream is destroyed at the end of the
// statement, so the data is flushed before any later read.
void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The landmarks of part of a clip at `rate`, as the session would see it.
SongLandmarks excerptLandmarks(const std::vector<float>& audio, double rate, double from,
                               double seconds) {
  // Positions are truncated to whole samples. For example, from = 2 s at 11025 Hz starts at sample
  // 22050, and 4 s covers 44100 samples. Callers must keep from + seconds inside the clip.
  const auto first = static_cast<std::size_t>(from * rate);
  const auto count = static_cast<std::size_t>(seconds * rate);
  // The excerpt is resampled to the fingerprint rate before fingerprinting. finish() flushes the
  // resampler's remaining output so the excerpt's tail is not dropped.
  SongResampler resampler(rate, kSongFingerprintRate);
  std::vector<float> resampled;
  resampler.process(audio.data() + first, count, resampled);
  resampler.finish(resampled);
  return fingerprintSamples(resampled.data(), resampled.size());
}

// Keeps catalogue order, so tests can compare the id sequence directly.
std::vector<std::string> ids(const std::vector<CatalogueEntry>& entries) {
  std::vector<std::string> list;
  for (const auto& entry : entries) list.push_back(entry.id);
  return list;
}

// Builds a deterministic entry from n with id "n" and duration 100 + n. It holds 500 landmarks
// with hash i*7+n at time i; for n = 2 the landmark at time 3 has hash 23. Values of n below 7
// that differ give disjoint hash sets, because their hashes differ modulo 7.
CatalogueEntry syntheticEntry(int n) {
  CatalogueEntry entry;
  entry.id = std::to_string(n);
  entry.title = "Title " + std::to_string(n);
  entry.artist = "Artist";
  entry.filePath = "/music/" + std::to_string(n) + ".flac";
  entry.durationSeconds = 100 + n;
  for (std::uint32_t i = 0; i < 500; ++i)
    entry.landmarks.push_back({i * 7 + static_cast<std::uint32_t>(n), i});
  return entry;
}

// Song `song`'s landmarks as the index holds them, in (time, hash) order.
SongLandmarks landmarksOf(const SongIndex& index, std::uint32_t song) {
  // Scans every bucket. Each landmark's full hash is rebuilt from the bucket number in the bits
  // above the low 8 plus the entry's low 8 bits, so an entry with low hash 0x56 in bucket 0x1234
  // gives 0x123456.
  SongLandmarks found;
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
    for (const SongIndexEntry& entry : index.bucket(b)) {
      if (entry.song == song) found.push_back({(b << 8) | entry.lowHash(), entry.time()});
    }
  }
  // Sorting by time and then by hash gives one canonical order, so the comparison with
  // sortedLandmarks does not depend on bucket layout or insertion order.
  std::sort(found.begin(), found.end(), [](const SongLandmark& a, const SongLandmark& b) {
    return a.time != b.time ? a.time < b.time : a.hash < b.hash;
  });
  return found;
}

// Sorts a copy in the same order that landmarksOf uses, so the two results compare equal exactly
// when they hold the same landmarks.
SongLandmarks sortedLandmarks(SongLandmarks landmarks) {
  std::sort(landmarks.begin(), landmarks.end(), [](const SongLandmark& a, const SongLandmark& b) {
    return a.time != b.time ? a.time < b.time : a.hash < b.hash;
  });
  return landmarks;
}

// Decoded entries carry no landmarks of their own, because those live in the index. Expected
// entries are therefore compared with their landmark lists emptied.
CatalogueEntry withoutLandmarks(CatalogueEntry entry) {
  entry.landmarks.clear();
  return entry;
}

// An index file of the first format, which kept every song's landmarks in
// its record: written here independently of the program's reader.
std::string formatOneIndex(const std::vector<CatalogueEntry>& entries, std::uint64_t nextId) {
  // Computes the checksum bit by bit. The state starts with every bit set, each byte is XORed in
  // and shifted eight times with the constant folded in when the low bit is 1, and the result is
  // inverted.
  const auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char byte : bytes) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
  };
  // All numbers are little-endian. u32 writes the lowest byte first, u64 writes two u32 halves
  // with the low half first, and text writes a u32 length followed by the bytes with no
  // terminator.
  const auto u32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
  };
  const auto u64 = [&](std::string& out, std::uint64_t v) {
    u32(out, static_cast<std::uint32_t>(v));
    u32(out, static_cast<std::uint32_t>(v >> 32));
  };
  const auto text = [&](std::string& out, const std::string& t) {
    u32(out, static_cast<std::uint32_t>(t.size()));
    out += t;
  };
  // The header is eight magic bytes, version 1, the entry count and the next id, followed by a
  // checksum over those header bytes. Each record is then preceded by its own size and checksum,
  // so a reader can keep every record that comes before a bad one.
  std::string out = "TZSONGIX";
  u32(out, 1);
  u32(out, static_cast<std::uint32_t>(entries.size()));
  u64(out, nextId);
  u32(out, crc(out));
  for (const CatalogueEntry& entry : entries) {
    std::string record;
    // Writes the six strings in this fixed order, followed by the duration, the landmark count and
    // the hash/time pairs.
    for (const std::string* t : {&entry.id, &entry.title, &entry.artist, &entry.url,
                                 &entry.artworkFile, &entry.filePath}) {
      text(record, *t);
    }
    std::uint64_t duration = 0;
    // Copies the duration's raw 8-byte pattern instead of converting it, so the stored bits are
    // exactly those of the value in memory.
    std::memcpy(&duration, &entry.durationSeconds, sizeof duration);
    u64(record, duration);
    u32(record, static_cast<std::uint32_t>(entry.landmarks.size()));
    for (const SongLandmark& landmark : entry.landmarks) {
      u32(record, landmark.hash);
      u32(record, landmark.time);
    }
    // Putting the size first lets a reader step over a record whose checksum fails and reach the
    // next one.
    u32(out, static_cast<std::uint32_t>(record.size()));
    u32(out, crc(record));
    out += record;
  }
  return out;
}

class SongCatalogueTest : public ::testing::Test {
 protected:
  // Generates an 8-second song at 11025 Hz from the seed and stores its samples under `name` for
  // later excerpts. It then writes the song as `kind` with optional title and artist tags. Reusing
  // a name replaces both the file and the stored samples.
  std::filesystem::path song(const std::string& name, std::uint64_t seed, AudioFileKind kind,
                             const std::string& title = {}, const std::string& artist = {}) {
    audio[name] = testing::makeSong(seed, 8, 11025);
    const std::filesystem::path path = folder / name;
    testing::writeAudioFile(path, audio[name], 11025, kind, title, artist);
    return path;
  }

  // Members are built in declaration order, so the folder exists before the catalogue is
  // constructed on a path inside it.
  testing::TemporaryFolder folder;
  std::map<std::string, std::vector<float>> audio;
  SongCatalogue catalogue{folder / "catalogue"};
};

// Ids, positions and matching are checked across removal, reopening, re-adding and replacement.
// The final entry count shows that replacement does not duplicate landmarks.
TEST_F(SongCatalogueTest, AddsEachFormatFindsItByIdAndByItsSoundAndRemoves) {
  struct Case {
    const char* file;
    AudioFileKind kind;
    const char* title;
    const char* artist;
  };
  const Case cases[] = {{"a.wav", AudioFileKind::wav, "Morning", "Ana"},
                        {"b.flac", AudioFileKind::flac, "Noon", "Bo"},
                        {"c.ogg", AudioFileKind::ogg, "Night", "Cy"},
                        {"d.mp3", AudioFileKind::mp3, "Dawn", "Di"}};
  // A distinct seed per case gives the four songs different audio and so different fingerprints.
  std::uint64_t seed = 100;
  for (const Case& c : cases) {
    const CatalogueEntry added = catalogue.add(song(c.file, seed++, c.kind, c.title, c.artist));
    EXPECT_EQ(added.title, c.title);
    EXPECT_EQ(added.artist, c.artist);
    EXPECT_NEAR(added.durationSeconds, 8, 0.1);
    // An entry returned by add carries no landmarks; the fingerprint is reachable only through a
    // snapshot's index.
    EXPECT_TRUE(added.landmarks.empty());
  }
  // Ids are handed out from 1 in the order songs are added.
  EXPECT_EQ(ids(catalogue.entries()), (std::vector<std::string>{"1", "2", "3", "4"}));
  const auto found = catalogue.song("2");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, "Noon");
  EXPECT_EQ(found->filePath, (folder / "b.flac").string());
  EXPECT_FALSE(catalogue.song("9"));

  // Each song is recognised from a few seconds of itself.
  const auto snapshot = catalogue.snapshot();
  // The index refers to songs by their position in the catalogue (0 to 3 here), not by their id.
  const std::pair<const char*, std::size_t> sounds[] = {
      {"a.wav", 0}, {"b.flac", 1}, {"c.ogg", 2}, {"d.mp3", 3}};
  for (const auto& [file, position] : sounds) {
    // Each excerpt runs from second 2 to second 6 of its song, so the matched offset should be
    // about 2 s.
    const auto match = snapshot->index().match(excerptLandmarks(audio[file], 11025, 2, 4));
    ASSERT_TRUE(match) << file;
    EXPECT_EQ(match->song, position);
    EXPECT_NEAR(match->offsetSeconds(), 2, 0.15);  // MP3 adds its encoder delay
    EXPECT_EQ(snapshot->mediaItem(match->song).title, cases[position].title);
  }

  // Removing an id that is no longer present returns false instead of throwing.
  EXPECT_TRUE(catalogue.remove("1"));
  EXPECT_FALSE(catalogue.remove("1"));
  // A change produces a new snapshot object. The old one stays usable, and its index is compared
  // again at the end.
  EXPECT_NE(catalogue.snapshot(), snapshot);
  // Another catalogue over the same folder reads what was written; ids are
  // never given twice.
  SongCatalogue reopened(folder / "catalogue");
  EXPECT_EQ(ids(reopened.entries()), (std::vector<std::string>{"2", "3", "4"}));
  // The new id is 5 and not a reuse of the freed id 1, because the next id is stored with the
  // index and reloaded.
  EXPECT_EQ(reopened.add(folder / "a.wav").id, "5");
  // Adding the same file again replaces its entry.
  EXPECT_EQ(reopened.add(folder / "b.flac").id, "2");
  EXPECT_EQ(ids(reopened.entries()), (std::vector<std::string>{"2", "3", "4", "5"}));
  // After the removal, the replacement and the addition every song is still
  // found under its own entry, and the replaced song's landmarks are not doubled.
  const auto after = reopened.snapshot();
  const std::pair<const char*, const char*> moved[] = {
      {"b.flac", "2"}, {"c.ogg", "3"}, {"d.mp3", "4"}, {"a.wav", "5"}};
  for (const auto& [file, id] : moved) {
    const auto match = after->index().match(excerptLandmarks(audio[file], 11025, 2, 4));
    ASSERT_TRUE(match) << file;
    EXPECT_EQ(after->mediaItem(match->song).catalogueId, id) << file;
  }
  // The count equals the four-song snapshot's count: one song was removed and the same audio
  // returned as id 5, and the replaced b.flac contributes its landmarks only once.
  EXPECT_EQ(after->index().entryCount(), snapshot->index().entryCount());
}

TEST_F(SongCatalogueTest, CoverArtAndLinkComeFromTheTags) {
  const auto path = song("cover.flac", 7, AudioFileKind::flac, "Covered", "Dee");
  // Only the leading signature makes these bytes look like a PNG. The artwork is stored exactly as
  // tagged and named after the entry id with a .png extension.
  const std::string png =
      std::string("\x89PNG\r\n\x1a\n", 8) + "not really an image but PNG-shaped";
  testing::addFlacCoverAndURL(path, png, "https://example.com/covered");
  const CatalogueEntry entry = catalogue.add(path);
  EXPECT_EQ(entry.url, "https://example.com/covered");
  ASSERT_EQ(entry.artworkFile, "1.png");
  const auto artwork = folder / "catalogue" / "artwork" / "1.png";
  EXPECT_EQ(readBytes(artwork), png);
  const SongMediaItem item = catalogue.snapshot()->mediaItem(0);
  EXPECT_EQ(item.catalogueId, "1");
  EXPECT_EQ(item.webURL, "https://example.com/covered");
  EXPECT_EQ(item.artworkURL, "file://" + artwork.string());
  EXPECT_EQ(catalogue.song("1")->artworkURL, item.artworkURL);
  EXPECT_TRUE(catalogue.remove("1"));
  EXPECT_FALSE(std::filesystem::exists(artwork));
}

TEST_F(SongCatalogueTest, BadFilesAreRefusedWithAClearMessageAndLoseNothing) {
  catalogue.add(song("good.wav", 1, AudioFileKind::wav, "Good"));
  // Captured after the good song is in, so each refused add can be shown to leave the index file
  // unchanged byte for byte.
  const std::string indexBefore = readBytes(catalogue.indexPath());

  song("whole.flac", 2, AudioFileKind::flac);
  const std::string flac = readBytes(folder / "whole.flac");
  // Keeps only the first half of a valid FLAC file.
  writeBytes(folder / "cut.flac", flac.substr(0, flac.size() / 2));
  writeBytes(folder / "notes.txt", "these are not sounds\n");
  // Five seconds of zeros decode correctly but give no landmarks to index.
  testing::writeAudioFile(folder / "silent.wav", std::vector<float>(11025 * 5, 0.0f), 11025,
                          AudioFileKind::wav);
  // A directory at the path is reported the same way as a path with nothing at it.
  std::filesystem::create_directory(folder / "a-folder");

  const std::pair<const char*, const char*> cases[] = {
      {"notes.txt", "not an audio file"},     {"cut.flac", "damaged or cut short"},
      {"silent.wav", "nothing to recognise"}, {"missing.wav", "no such file"},
      {"a-folder", "no such file"},
  };
  // Each add must throw an Error in the catalogue domain whose message holds both the reason and
  // the file's name. The catalogue's entries and its index file must stay exactly as they were.
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    try {
      catalogue.add(folder / file);
      ADD_FAILURE() << "added";
    } catch (const Error& error) {
      EXPECT_EQ(error.domain(), kCatalogueErrorDomain);
      EXPECT_NE(error.localizedDescription().find(reason), std::string::npos)
          << error.localizedDescription();
      EXPECT_NE(error.localizedDescription().find(std::filesystem::path(file).filename().string()),
                std::string::npos);
    }
    EXPECT_EQ(ids(catalogue.entries()), (std::vector<std::string>{"1"}));
    EXPECT_EQ(readBytes(catalogue.indexPath()), indexBefore);
  }
}

TEST_F(SongCatalogueTest, AThreeHourFileIsReadInBlocks) {
  const std::vector<float> snippet = testing::makeSong(31, 20, 8000);
  const auto path = folder / "long.wav";
  // Three hours at 8000 Hz, with the 20-second snippet placed at 600, 7200 and 10700 seconds.
  testing::writeSparseWav(path, 3 * 3600, 8000, snippet, {600, 7200, 10700});
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const CatalogueEntry entry = catalogue.add(path);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_NEAR(entry.durationSeconds, 10800, 0.01);
  // Its 173 MB of samples never sit in memory at once (as floats, 346 MB).
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
  // The snippet occurs three times, so bestCandidate is used and any of the three copies is
  // accepted. Five seconds into the snippet gives offsets of 605, 7205 and 10705 s.
  const auto match =
      catalogue.snapshot()->index().bestCandidate(excerptLandmarks(snippet, 8000, 5, 4));
  ASSERT_TRUE(match);
  EXPECT_GT(match->aligned, 50u);
  const double offset = match->offsetSeconds();
  EXPECT_TRUE(std::abs(offset - 605) < 0.1 || std::abs(offset - 7205) < 0.1 ||
              std::abs(offset - 10705) < 0.1)
      << offset;
}

TEST_F(SongCatalogueTest, AnIndexFromANewerVersionIsRefusedAndLeftAlone) {
  std::filesystem::create_directories(catalogue.folder());
  // Writes a valid one-song index with next id 2, then raises its version.
  writeCatalogueIndex(catalogue.indexPath(), {syntheticEntry(1)}, 2);
  std::string bytes = readBytes(catalogue.indexPath());
  // Byte 8 is the first byte after the eight-byte magic, which is the low byte of the
  // little-endian version word.
  bytes[8] = static_cast<char>(kCatalogueIndexVersion + 1);  // the format version
  writeBytes(catalogue.indexPath(), bytes);

  // Every operation that reads the index must throw futureVersion with a message mentioning a
  // newer version.
  const auto expectRefusal = [&](const std::function<void()>& operation) {
    try {
      operation();
      ADD_FAILURE() << "not refused";
    } catch (const Error& error) {
      EXPECT_EQ(error.code(), static_cast<std::int64_t>(CatalogueErrorCode::futureVersion));
      EXPECT_NE(error.localizedDescription().find("newer version"), std::string::npos);
    }
  };
  expectRefusal([&] { catalogue.entries(); });
  expectRefusal([&] { catalogue.add(song("x.wav", 3, AudioFileKind::wav)); });
  expectRefusal([&] { catalogue.remove("1"); });
  expectRefusal([&] { catalogue.snapshot(); });
  EXPECT_EQ(readBytes(catalogue.indexPath()), bytes);
  // The folder still holds only the index: nothing was set aside, rewritten or added.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(catalogue.folder()), {}), 1);

  std::ostringstream out;
  std::ostringstream err;
  // The command reports the refusal on err and exits with status 1.
  EXPECT_EQ(runCatalogueCommand({"list"}, out, err, catalogue), 1);
  EXPECT_NE(err.str().find("newer version"), std::string::npos);
}

// Where the second song record starts in an index of the current format.
std::size_t secondRecordAt(const std::string& bytes) {
  // The current header is 48 bytes. The first record's size is the u32 at byte 48, and 8 bytes
  // precede the record body, so a 120-byte first record puts the second record at 176.
  constexpr std::size_t kFirstRecord = 48;
  std::uint32_t size = 0;
  std::memcpy(&size, bytes.data() + kFirstRecord, sizeof size);
  return kFirstRecord + 8 + size;
}

// Where the landmarks of an index of the current format start.
std::size_t landmarksAt(const std::string& bytes) {
  // The header stores the landmark section's start as a u64 at byte 24.
  std::uint64_t offset = 0;
  std::memcpy(&offset, bytes.data() + 24, sizeof offset);
  return static_cast<std::size_t>(offset);
}

// Each case damages a valid three-song index in a different way. The catalogue must warn, set the
// damaged bytes aside unchanged, and rewrite a clean index holding what survived.
TEST_F(SongCatalogueTest, ADamagedIndexIsSetAsideKeepingEveryWholeSong) {
  const std::vector<CatalogueEntry> songs{syntheticEntry(1), syntheticEntry(2), syntheticEntry(3)};
  struct Case {
    const char* name;
    bool formatOne;
    std::function<std::string(const std::string&)> damage;
    std::vector<std::string> kept;
    // Whether the kept songs keep their landmarks.
    bool withLandmarks;
    std::vector<const char*> warning;
  };
  // XORing with 0x55 always changes the chosen byte, whatever its value.
  const auto flip = [](std::function<std::size_t(const std::string&)> where) {
    return [where](const std::string& b) {
      std::string c = b;
      c[where(b)] ^= 0x55;
      return c;
    };
  };
  // In the current format, landmarks sit in one section after the records. Damage there keeps
  // every record but loses all landmarks, while damage inside a record keeps only the records
  // before it. In the first format each record holds its own landmarks, so cutting the file keeps
  // the landmarks of the whole records that remain.
  const Case cases[] = {
      {"second record changed",
       false,
       flip([](const std::string& b) { return secondRecordAt(b) + 12; }),
       {"1"},
       true,
       {"1 of 3 songs were kept"}},
      {"landmarks cut off",
       false,
       [](const std::string& b) { return b.substr(0, b.size() - 100); },
       {"1", "2", "3"},
       false,
       {"3 of 3 songs were kept", "fingerprints were lost", "tezmo catalogue add"}},
      {"landmark directory changed",
       false,
       flip([](const std::string& b) { return landmarksAt(b) + 4000; }),
       {"1", "2", "3"},
       false,
       {"3 of 3 songs were kept", "fingerprints were lost"}},
      {"not an index",
       false,
       [](const std::string&) { return std::string("hello"); },
       {},
       false,
       {"not a song catalogue index"}},
      {"header changed",
       false,
       flip([](const std::string&) { return 14; }),
       {},
       false,
       {"damaged header"}},
      {"old format cut in half",
       true,
       [](const std::string& b) { return b.substr(0, b.size() / 2); },
       {"1"},
       true,
       {"1 of 3 songs were kept"}},
      {"old format, last record changed",
       true,
       flip([](const std::string& b) { return b.size() - 10; }),
       {"1", "2"},
       true,
       {"2 of 3 songs were kept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryFolder place;
    std::filesystem::create_directories(place / "catalogue");
    SongCatalogue damaged(place / "catalogue");
    // Both formats are given next id 4 over the same three songs.
    const std::string original =
        c.formatOne ? formatOneIndex(songs, 4) : encodeCatalogueIndex(songs, 4);
    writeBytes(damaged.indexPath(), c.damage(original));

    // The warning is computed when the index is first loaded; it reports how many songs survived
    // and where the damaged file went.
    const auto warning = damaged.loadWarning();
    ASSERT_TRUE(warning);
    for (const char* part : c.warning)
      EXPECT_NE(warning->find(part), std::string::npos) << *warning;
    EXPECT_EQ(ids(damaged.entries()), c.kept);
    // The damaged file is kept aside as it was.
    std::vector<std::filesystem::path> aside;
    for (const auto& item : std::filesystem::directory_iterator(place / "catalogue")) {
      if (item.path().filename().string().find(".damaged-") != std::string::npos)
        aside.push_back(item.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readBytes(aside[0]), c.damage(original));
    EXPECT_NE(warning->find(aside[0].string()), std::string::npos);
    // What was kept was written back whole, with its landmarks where they
    // were readable.
    SongCatalogue reopened(place / "catalogue");
    EXPECT_FALSE(reopened.loadWarning());
    EXPECT_EQ(ids(reopened.entries()), c.kept);
    const auto snapshot = reopened.snapshot();
    // Each synthetic song has 500 landmarks. Kept songs are always a prefix of `songs`, so index
    // position i corresponds to songs[i].
    EXPECT_EQ(snapshot->index().entryCount(), c.withLandmarks ? 500 * c.kept.size() : 0u);
    for (std::uint32_t i = 0; c.withLandmarks && i < c.kept.size(); ++i)
      EXPECT_EQ(landmarksOf(snapshot->index(), i), sortedLandmarks(songs[i].landmarks));
  }
}

TEST_F(SongCatalogueTest, IndexFilesRoundTripWithTheirLandmarksSortedForSearching) {
  std::vector<CatalogueEntry> entries{syntheticEntry(1), syntheticEntry(5), syntheticEntry(6)};
  // Landmarks out of order and sharing hashes across songs.
  entries[2].landmarks = {{0x123456, 40}, {0x000001, 7}, {0x123456, 3}, {0xffffff, 9}};
  entries[1].landmarks.push_back({0x123456, 3});
  // Encoded with next id 7, which must survive the round trip.
  const std::string bytes = encodeCatalogueIndex(entries, 7);
  const CatalogueIndexContents contents = decodeCatalogueIndex(bytes);
  ASSERT_EQ(contents.entries.size(), 3u);
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(contents.entries[i], withoutLandmarks(entries[i]));
  EXPECT_EQ(contents.nextId, 7u);
  EXPECT_EQ(contents.version, kCatalogueIndexVersion);
  EXPECT_FALSE(contents.damaged);
  ASSERT_TRUE(contents.index);
  for (std::uint32_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(landmarksOf(*contents.index, i), sortedLandmarks(entries[i].landmarks));
  // Every bucket is in (low hash, song, time) order, as searching needs.
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
    const auto bucket = contents.index->bucket(b);
    EXPECT_TRUE(std::is_sorted(bucket.begin(), bucket.end(), songIndexEntryLess)) << b;
  }
  // A query sharing the hash 0x123456 finds both songs holding it.
  const auto best = contents.index->bestCandidate({{0x123456, 0}, {0x000001, 4}});
  ASSERT_TRUE(best);
  EXPECT_EQ(best->song, 2u);
  EXPECT_EQ(best->offsetFrames, 3);
  EXPECT_EQ(best->aligned, 2u);
  EXPECT_EQ(best->runnerUp, 1u);
  // A path with no file gives an empty result instead of an error.
  EXPECT_FALSE(readCatalogueIndex(folder / "nothing-here"));

  // Written to disk, the same bytes are read back over the mapped file.
  std::filesystem::create_directories(catalogue.folder());
  writeCatalogueIndex(catalogue.indexPath(), entries, 7);
  // Writing to disk produces the same bytes as encoding in memory.
  EXPECT_EQ(readBytes(catalogue.indexPath()), bytes);
  const auto read = readCatalogueIndex(catalogue.indexPath());
  ASSERT_TRUE(read);
  EXPECT_EQ(landmarksOf(*read->index, 2), sortedLandmarks(entries[2].landmarks));
}

TEST_F(SongCatalogueTest, AnIndexOfTheOldFormatKeepsWorkingAndIsRewrittenSorted) {
  // A catalogue written by the previous version: two real songs and their files.
  std::vector<CatalogueEntry> entries;
  const auto first = song("one.wav", 41, AudioFileKind::wav, "One");
  const auto second = song("two.flac", 42, AudioFileKind::flac, "Two");
  // Ids 1 and 4 leave a gap, showing that ids are kept exactly as stored and are not renumbered.
  for (const auto& [path, name, id] :
       {std::tuple{first, "one.wav", "1"}, std::tuple{second, "two.flac", "4"}}) {
    CatalogueEntry entry;
    entry.id = id;
    entry.title = name;
    entry.filePath = path.string();
    entry.durationSeconds = 8;
    // Each song's landmarks span its whole 8 seconds.
    entry.landmarks = excerptLandmarks(audio[name], 11025, 0, 8);
    entries.push_back(std::move(entry));
  }
  std::filesystem::create_directories(catalogue.folder());
  const std::string old = formatOneIndex(entries, 5);
  writeBytes(catalogue.indexPath(), old);

  // Reading the first format is an upgrade and does not raise the damage warning.
  EXPECT_FALSE(catalogue.loadWarning());
  EXPECT_EQ(ids(catalogue.entries()), (std::vector<std::string>{"1", "4"}));
  const auto match =
      catalogue.snapshot()->index().match(excerptLandmarks(audio["two.flac"], 11025, 3, 4));
  ASSERT_TRUE(match);
  EXPECT_EQ(catalogue.snapshot()->mediaItem(match->song).catalogueId, "4");
  // The file is now of the current format; the old one is kept beside it.
  const CatalogueIndexContents now = decodeCatalogueIndex(readBytes(catalogue.indexPath()));
  EXPECT_EQ(now.version, kCatalogueIndexVersion);
  EXPECT_EQ(landmarksOf(*now.index, 1), sortedLandmarks(entries[1].landmarks));
  // The upgraded index replaces the old one, and the old bytes are kept unchanged under a
  // ".format-1" name.
  EXPECT_EQ(readBytes(catalogue.folder() / "catalogue.index.format-1"), old);
  // Ids go on from the old file's next id.
  EXPECT_EQ(catalogue.add(song("three.ogg", 43, AudioFileKind::ogg)).id, "5");
  SongCatalogue reopened(catalogue.folder());
  EXPECT_EQ(ids(reopened.entries()), (std::vector<std::string>{"1", "4", "5"}));
}

TEST_F(SongCatalogueTest, SongsAddedByAnotherProcessAreSeen) {
  // Two catalogues share one folder. entries() and snapshot() on the first must see the other's
  // add without being reopened.
  SongCatalogue other(catalogue.folder());
  EXPECT_TRUE(catalogue.entries().empty());
  const auto before = catalogue.snapshot();
  other.add(song("late.wav", 44, AudioFileKind::wav, "Late"));
  EXPECT_EQ(ids(catalogue.entries()), (std::vector<std::string>{"1"}));
  const auto after = catalogue.snapshot();
  EXPECT_NE(after, before);
  EXPECT_TRUE(after->index().match(excerptLandmarks(audio["late.wav"], 11025, 1, 4)));
}

TEST_F(SongCatalogueTest, TheCommandLineAddsListsAndRemoves) {
  const auto good = song("good.flac", 9, AudioFileKind::flac, "Tune", "Tia");
  writeBytes(folder / "bad.txt", "text");
  struct Step {
    std::vector<std::string> args;
    int status;
    std::string outHas;
    std::string errHas;
  };
  // Steps run in order against one catalogue, so each step sees the effects of the earlier ones.
  // An add with one good and one bad file adds the good one but exits 1. Listed lines are
  // tab-separated id, title, artist, m:ss duration and path. Usage errors exit 2.
  const Step steps[] = {
      {{"add", good.string(), (folder / "bad.txt").string()},
       1,
       "added 1\tTune\tTia\t0:08\t",
       "bad.txt: not an audio file"},
      {{"list"}, 0, "1\tTune\tTia\t0:08\t" + good.string() + "\n", ""},
      {{"remove", "7"}, 1, "", "no song has the id 7"},
      {{"remove", "1"}, 0, "removed 1\n", ""},
      {{"list"}, 0, "", ""},
      {{}, 2, "", "usage: tezmo catalogue add FILE..."},
      {{"remove"}, 2, "", "usage:"},
      {{"list", "extra"}, 2, "", "usage:"},
      {{"play"}, 2, "", "usage:"},
  };
  for (const Step& step : steps) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCatalogueCommand(step.args, out, err, catalogue), step.status);
    // An empty expected string always matches, because find("") returns 0.
    EXPECT_NE(out.str().find(step.outHas), std::string::npos) << out.str();
    EXPECT_NE(err.str().find(step.errHas), std::string::npos) << err.str();
    // For a list with nothing expected, the output must be exactly empty and not merely contain
    // "".
    if (step.outHas.empty() && step.args.size() == 1 && step.args[0] == "list") {
      EXPECT_EQ(out.str(), "");
    }
  }
}

}  // namespace
}  // namespace tz
