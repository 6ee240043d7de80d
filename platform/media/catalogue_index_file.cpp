/*
 * Reads and writes the catalogue index, which has three parts. First a little-endian header with
 * checksums. Then one record per song, each prefixed with its length and CRC. Then an
 * 8-byte-aligned landmark section: a bucket directory followed by the entries grouped by bucket.
 * Reading maps the file, and a format-2 index is searched in place over the mapping. A format-1
 * file, whose landmarks sit inside its records, is rebuilt into an index in memory. Writing goes
 * to a temporary file that is synced and renamed over the index.
 */
#include "media/catalogue_index_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace tz {

namespace {

// The first eight bytes of every index; anything else is refused as not an index.
constexpr char kMagic[8] = {'T', 'Z', 'S', 'O', 'N', 'G', 'I', 'X'};
// Format 1: magic, version, song count, next id, header CRC.
constexpr std::size_t kHeaderSize1 = 8 + 4 + 4 + 8 + 4;
// Format 2: magic, version, song count, next id, landmark offset, landmark
// count, directory CRC, header CRC.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 8 + 4 + 4;
// One start position per bucket plus a final slot holding the total, so bucket b spans
// directory[b] to directory[b+1].
constexpr std::size_t kDirectoryBytes = (kSongIndexBuckets + 1) * sizeof(std::uint64_t);
// Writer and Reader go byte by byte, but the landmark section is written from memory and read back
// as native numbers, so both ends must be little-endian.
static_assert(std::endian::native == std::endian::little,
              "the index's landmarks are searched in place as little-endian numbers");
// The section's entry count is derived from its byte length divided by this size, so the size must
// stay fixed.
static_assert(sizeof(SongIndexEntry) == 8);
// Text is cut to 65536 bytes when written and refused above that when read, so a damaged length
// cannot claim a huge string.
constexpr std::uint32_t kMaxText = 1 << 16;
// A record length above 1073741824 bytes is treated as damage, not as a record.
constexpr std::uint32_t kMaxRecord = 1u << 30;

// Table-driven CRC-32; the table is built once, on the first call. The register starts at all ones
// and the result is inverted.
std::uint32_t crc32(const char* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xffu] ^ (crc >> 8);
  }
  return crc ^ 0xffffffffu;
}

class Writer {
 public:
  // Lowest byte first, so 0x01020304 is stored as 04 03 02 01.
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
  }
  // Stores the double's raw bit pattern, so the value comes back exactly.
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  // The prefix holds the cut length, so an over-long string still decodes as its first kMaxText
  // bytes.
  void text(const std::string& s) {
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(s.size(), kMaxText));
    u32(size);
    bytes.append(s, 0, size);
  }
  std::string bytes;
};

// Reads from a span; every read reports whether the bytes were there.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : data_(data), size_(size) {}
  // The position never passes size_, so size_ - at_ cannot wrap. A failed number read leaves the
  // position unchanged.
  bool u32(std::uint32_t& v) {
    if (size_ - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
    at_ += 4;
    return true;
  }
  bool u64(std::uint64_t& v) {
    if (size_ - at_ < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(data_[at_ + i])) << (8 * i);
    at_ += 8;
    return true;
  }
  bool f64(double& v) {
    std::uint64_t bits;
    if (!u64(bits)) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  // On a bad length the four length bytes stay consumed. Callers treat any false as the end of the
  // record.
  bool text(std::string& s) {
    std::uint32_t size;
    if (!u32(size) || size > kMaxText || size_ - at_ < size) return false;
    s.assign(data_ + at_, size);
    at_ += size;
    return true;
  }
  // Clamped at the end, which keeps the position within size_.
  void skip(std::size_t count) { at_ += std::min(count, size_ - at_); }
  std::size_t remaining() const { return size_ - at_; }
  std::size_t position() const { return at_; }
  const char* here() const { return data_ + at_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The field order must match decodeTags exactly.
void encodeTags(Writer& out, const CatalogueEntry& entry) {
  out.text(entry.id);
  out.text(entry.title);
  out.text(entry.artist);
  out.text(entry.url);
  out.text(entry.artworkFile);
  out.text(entry.filePath);
  out.f64(entry.durationSeconds);
}

// Stops at the first missing field; the fields read before it stay in the entry.
bool decodeTags(Reader& in, CatalogueEntry& entry) {
  return in.text(entry.id) && in.text(entry.title) && in.text(entry.artist) && in.text(entry.url) &&
         in.text(entry.artworkFile) && in.text(entry.filePath) && in.f64(entry.durationSeconds);
}

// A format-1 record: the tags, then the song's landmarks as hash and frame.
bool decodeEntry1(Reader& in, CatalogueEntry& entry) {
  std::uint32_t count = 0;
  // The record must end exactly after count landmarks of 8 bytes each; for example, count 3 needs
  // 24 bytes left. This is why the unchecked reads below cannot fail.
  if (!decodeTags(in, entry) || !in.u32(count) ||
      in.remaining() != static_cast<std::size_t>(count) * 8) {
    return false;
  }
  entry.landmarks.resize(count);
  for (SongLandmark& landmark : entry.landmarks) {
    in.u32(landmark.hash);
    in.u32(landmark.time);
  }
  // A record with an empty id counts as damage.
  return !entry.id.empty();
}

// A format-2 record: the tags alone.
bool decodeEntry2(Reader& in, CatalogueEntry& entry) {
  // Any bytes left after the tags make the record invalid.
  return decodeTags(in, entry) && in.remaining() == 0 && !entry.id.empty();
}

// Records of `announced` songs from `body`: the whole ones before any damage.
template <typename Decode>
std::vector<CatalogueEntry> decodeRecords(Reader& body, std::uint32_t announced, Decode decode) {
  std::vector<CatalogueEntry> entries;
  while (entries.size() < announced) {
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
    // A length above kMaxRecord, or above what remains, means the length itself is damaged.
    if (!body.u32(size) || !body.u32(crc) || size > kMaxRecord || body.remaining() < size) break;
    const char* record = body.here();
    // Stops at the first checksum mismatch. The records before it are kept, and later ones are not
    // tried.
    if (crc32(record, size) != crc) break;
    Reader fields(record, size);
    CatalogueEntry entry;
    if (!decode(fields, entry)) break;
    entries.push_back(std::move(entry));
    // The record was decoded through its own Reader, so the body advances by exactly the declared
    // size.
    body.skip(size);
  }
  return entries;
}

[[noreturn]] void throwNotAnIndex() {
  throw catalogueError(CatalogueErrorCode::damaged, "The file is not a song catalogue index.");
}

[[noreturn]] void throwDamagedHeader() {
  throw catalogueError(CatalogueErrorCode::damaged,
                       "The song catalogue index has a damaged header.");
}

// Format 1: every song's landmarks inside its record; they go into an index
// in memory.
CatalogueIndexContents decodeVersion1(const char* data, std::size_t size) {
  CatalogueIndexContents contents;
  contents.version = 1;
  // Starts after the magic and version (12 bytes), which decodeIndex has already read.
  Reader header(data + 12, size - 12);
  std::uint32_t storedCrc = 0;
  // The header CRC covers the 24 bytes before it: magic, version, count and next id.
  if (!header.u32(contents.announcedCount) || !header.u64(contents.nextId) ||
      !header.u32(storedCrc) || crc32(data, kHeaderSize1 - 4) != storedCrc) {
    throwDamagedHeader();
  }
  Reader body(data + kHeaderSize1, size - kHeaderSize1);
  contents.entries = decodeRecords(body, contents.announcedCount, decodeEntry1);
  // Damaged when there are fewer whole records than announced, or bytes left after them.
  contents.damaged = contents.entries.size() != contents.announcedCount || body.remaining() != 0;
  auto index = std::make_shared<SongIndex>();
  // Landmarks go into the index under the record's position. Swapping with an empty vector then
  // frees them from the entry, so only the index holds them.
  for (std::size_t i = 0; i < contents.entries.size(); ++i) {
    index->add(static_cast<std::uint32_t>(i), contents.entries[i].landmarks);
    SongLandmarks().swap(contents.entries[i].landmarks);
  }
  index->seal();
  contents.index = std::move(index);
  return contents;
}

// Whether the landmark section is whole: its size, directory checksum and
// ascending directory.
bool landmarksWhole(const char* data, std::size_t size, std::uint64_t offset,
                    std::uint64_t entryCount, std::uint32_t directoryCrc) {
  // The offset must lie past the header, on an 8-byte boundary and within the file, leaving room
  // for the directory. The bytes after the directory must hold exactly entryCount whole entries.
  if (offset < kHeaderSize || offset % 8 != 0 || offset > size || size - offset < kDirectoryBytes ||
      (size - offset - kDirectoryBytes) / sizeof(SongIndexEntry) != entryCount ||
      (size - offset - kDirectoryBytes) % sizeof(SongIndexEntry) != 0) {
    return false;
  }
  if (crc32(data + offset, kDirectoryBytes) != directoryCrc) return false;
  const auto* directory = reinterpret_cast<const std::uint64_t*>(data + offset);
  // A directory starting at 0, ending at entryCount and never decreasing keeps every bucket's
  // range inside the entries.
  if (directory[0] != 0 || directory[kSongIndexBuckets] != entryCount) return false;
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
    if (directory[b] > directory[b + 1]) return false;
  }
  return true;
}

// Decodes the bytes at `data`, which `owner` keeps alive; a format-2 index
// is searched in place over them.
CatalogueIndexContents decodeIndex(std::shared_ptr<const void> owner, const char* data,
                                   std::size_t size) {
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) throwNotAnIndex();
  Reader header(data + sizeof kMagic, size - sizeof kMagic);
  std::uint32_t version = 0;
  if (!header.u32(version)) {
    throw catalogueError(CatalogueErrorCode::damaged,
                         "The song catalogue index is cut short in its header.");
  }
  // Checked before the rest of the header is read, because a newer format's header may differ.
  // This way such a file is never treated as damaged and set aside.
  if (version > kCatalogueIndexVersion) {
    throw catalogueError(
        CatalogueErrorCode::futureVersion,
        "The song catalogue index was written by a newer version of Tezmo (format " +
            std::to_string(version) + "; this version reads format " +
            std::to_string(kCatalogueIndexVersion) + "). It is left unchanged.");
  }
  // Version 0 is no format, so it counts as a damaged header.
  if (version == 0) throwDamagedHeader();
  if (version == 1) return decodeVersion1(data, size);

  CatalogueIndexContents contents;
  std::uint64_t landmarkOffset = 0;
  std::uint64_t entryCount = 0;
  std::uint32_t directoryCrc = 0;
  std::uint32_t storedCrc = 0;
  // The header CRC covers the 44 bytes before it. The directory has a separate CRC that is checked
  // in landmarksWhole.
  if (!header.u32(contents.announcedCount) || !header.u64(contents.nextId) ||
      !header.u64(landmarkOffset) || !header.u64(entryCount) || !header.u32(directoryCrc) ||
      !header.u32(storedCrc) || crc32(data, kHeaderSize - 4) != storedCrc) {
    throwDamagedHeader();
  }
  // Records end at the landmark offset, clamped to between the header and the file size. A damaged
  // offset past the end therefore reads records up to the end of the file.
  const std::size_t recordsEnd =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(landmarkOffset, kHeaderSize, size));
  Reader body(data + kHeaderSize, recordsEnd - kHeaderSize);
  contents.entries = decodeRecords(body, contents.announcedCount, decodeEntry2);
  // Fewer than 8 bytes left is allowed, because up to 7 zero bytes of padding precede the
  // 8-byte-aligned landmark section.
  const bool recordsWhole =
      contents.entries.size() == contents.announcedCount && body.remaining() < 8;
  // Only the whole records count as songs for the index built below.
  const auto songs = static_cast<std::uint32_t>(contents.entries.size());
  // The index points into the bytes and holds `owner`, so the mapping or string stays alive as
  // long as the index does.
  if (landmarksWhole(data, size, landmarkOffset, entryCount, directoryCrc)) {
    const char* section = data + landmarkOffset;
    contents.index = std::make_shared<const SongIndex>(
        SongIndex::over(std::move(owner), reinterpret_cast<const std::uint64_t*>(section),
                        reinterpret_cast<const SongIndexEntry*>(section + kDirectoryBytes),
                        static_cast<std::size_t>(entryCount), songs));
  } else {
    // When the landmarks are lost the index is empty, even if every record is whole, and the file
    // counts as damaged.
    contents.landmarksLost = true;
    contents.index = std::make_shared<const SongIndex>();
  }
  contents.damaged = !recordsWhole || contents.landmarksLost;
  return contents;
}

// A file mapped read-only for as long as the object lives.
class MappedFile {
 public:
  MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
  ~MappedFile() {
    // The destructor unmaps the region.
    if (data_) ::munmap(data_, size_);
  }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  const char* data() const { return static_cast<const char*>(data_); }
  std::size_t size() const { return size_; }

 private:
  void* data_;
  std::size_t size_;
};

// Writes to the path plus ".tmp-" and the process id, and renames it over the path only in commit.
// Destruction without a commit closes and deletes the temporary file, so a failed write leaves the
// old index in place.
class FileWriter {
 public:
  explicit FileWriter(const std::filesystem::path& path) : path_(path) {
    temporary_ = path;
    // The process id keeps processes writing at the same time from sharing one temporary file.
    temporary_ += ".tmp-" + std::to_string(::getpid());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) fail("written");
  }
  ~FileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_) ::unlink(temporary_.c_str());
  }
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void append(const void* bytes, std::size_t size) {
    buffer_.append(static_cast<const char*>(bytes), size);
    // Buffers up to 1 MiB (1048576 bytes) before writing.
    if (buffer_.size() >= (1u << 20)) flush();
  }
  // Includes buffered bytes, so it is the offset the next appended byte will have in the file.
  std::uint64_t position() const { return written_ + buffer_.size(); }
  // Writes `size` bytes at `offset`, which must already be flushed.
  void writeAt(std::uint64_t offset, const void* bytes, std::size_t size) {
    // Flushing first means the pwrite lands on bytes already in the file. pwrite leaves the file
    // offset alone, so later appends still go to the end.
    flush();
    const char* data = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        // A write interrupted by a signal is retried.
        if (errno == EINTR) continue;
        fail("written");
      }
      done += static_cast<std::size_t>(n);
    }
  }
  // Flush, fsync, close, then rename: the data is on disk before the index name points at it.
  void commit() {
    flush();
    if (::fsync(fd_) != 0) fail("written");
    const int fd = fd_;
    // Cleared before close, so the destructor does not close the descriptor again even when close
    // fails.
    fd_ = -1;
    if (::close(fd) != 0) fail("written");
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) fail("replaced");
    done_ = true;
  }

 private:
  void flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        fail("written");
      }
      done += static_cast<std::size_t>(n);
    }
    written_ += buffer_.size();
    buffer_.clear();
  }
  // Builds the message from errno; `what` is "written" or "replaced".
  [[noreturn]] void fail(const std::string& what) {
    const std::string reason = std::strerror(errno);
    throw catalogueError(
        CatalogueErrorCode::unwritable,
        "The song catalogue index " + path_.string() + " cannot be " + what + ": " + reason + ".");
  }

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  bool done_ = false;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

std::string headerBytes(std::uint32_t songCount, std::uint64_t nextId, std::uint64_t landmarkOffset,
                        std::uint64_t entryCount, std::uint32_t directoryCrc) {
  Writer out;
  out.bytes.append(kMagic, sizeof kMagic);
  out.u32(kCatalogueIndexVersion);
  out.u32(songCount);
  out.u64(nextId);
  out.u64(landmarkOffset);
  out.u64(entryCount);
  out.u32(directoryCrc);
  // The CRC covers all bytes written before it in this header.
  out.u32(crc32(out.bytes.data(), out.bytes.size()));
  return std::move(out.bytes);
}

// Writes the whole index to `out`, which starts empty.
template <typename Sink>
void encodeIndex(Sink& out, const std::vector<CatalogueEntry>& entries, std::uint64_t nextId,
                 const CatalogueBucketSource& buckets) {
  const auto songCount = static_cast<std::uint32_t>(entries.size());
  Writer records;
  // The header written here has a zero landmark offset, count and directory checksum. It is a
  // placeholder, overwritten once those are known.
  records.bytes = headerBytes(songCount, nextId, 0, 0, 0);
  for (const CatalogueEntry& entry : entries) {
    Writer record;
    encodeTags(record, entry);
    records.u32(static_cast<std::uint32_t>(record.bytes.size()));
    records.u32(crc32(record.bytes.data(), record.bytes.size()));
    records.bytes += record.bytes;
  }
  // Pads to a multiple of 8 so the landmark section is aligned; for example, 205 bytes become 208.
  records.bytes.resize((records.bytes.size() + 7) / 8 * 8, '\0');
  const std::uint64_t landmarkOffset = records.bytes.size();
  out.append(records.bytes.data(), records.bytes.size());
  std::vector<std::uint64_t> directory(kSongIndexBuckets + 1, 0);
  // A zero directory holds the section's place; the real one is written once the bucket sizes are
  // known.
  out.append(directory.data(), kDirectoryBytes);
  std::vector<SongIndexEntry> bucket;
  std::uint64_t count = 0;
  for (std::uint32_t b = 0; b < kSongIndexBuckets; ++b) {
    // Each bucket starts where the previous one ended.
    directory[b] = count;
    bucket.clear();
    buckets(b, bucket);
    out.append(bucket.data(), bucket.size() * sizeof(SongIndexEntry));
    count += bucket.size();
  }
  directory[kSongIndexBuckets] = count;
  // The directory and then the header are overwritten in place; by now the whole file has been
  // appended.
  out.writeAt(landmarkOffset, directory.data(), kDirectoryBytes);
  const std::string header =
      headerBytes(songCount, nextId, landmarkOffset, count,
                  crc32(reinterpret_cast<const char*>(directory.data()), kDirectoryBytes));
  out.writeAt(0, header.data(), header.size());
}

// Collects the bytes in memory.
struct StringSink {
  void append(const void* bytes, std::size_t size) {
    this->bytes.append(static_cast<const char*>(bytes), size);
  }
  // Callers only rewrite ranges that were already appended.
  void writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    std::memcpy(bytes.data() + offset, data, size);
  }
  std::string bytes;
};

// An index in memory of songs that carry their landmarks.
SongIndex indexOfEntries(const std::vector<CatalogueEntry>& entries) {
  // Each song's landmarks are added under its position in `entries`.
  SongIndex index;
  for (std::size_t i = 0; i < entries.size(); ++i)
    index.add(static_cast<std::uint32_t>(i), entries[i].landmarks);
  index.seal();
  return index;
}

}  // namespace

Error catalogueError(CatalogueErrorCode code, std::string description) {
  return Error::described(kCatalogueErrorDomain, static_cast<std::int64_t>(code),
                          std::move(description));
}

// Keeps only landmarks whose song number is below songCount, dropping those of songs past the
// records kept. The index is captured by reference, so it must outlive the returned source.
CatalogueBucketSource bucketsOf(const SongIndex& index, std::uint32_t songCount) {
  return [&index, songCount](std::uint32_t bucket, std::vector<SongIndexEntry>& out) {
    for (const SongIndexEntry& entry : index.bucket(bucket)) {
      if (entry.song < songCount) out.push_back(entry);
    }
  };
}

std::string encodeCatalogueIndex(const std::vector<CatalogueEntry>& entries, std::uint64_t nextId) {
  const SongIndex index = indexOfEntries(entries);
  StringSink sink;
  encodeIndex(sink, entries, nextId, bucketsOf(index));
  return std::move(sink.bytes);
}

CatalogueIndexContents decodeCatalogueIndex(const std::string& bytes) {
  // The bytes are copied into a shared string, so the returned index can outlive the argument.
  auto owner = std::make_shared<const std::string>(bytes);
  const char* data = owner->data();
  return decodeIndex(owner, data, owner->size());
}

std::optional<CatalogueIndexContents> readCatalogueIndex(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is no error: there is simply no index yet. Any other failure to open throws
    // unreadable.
    if (errno == ENOENT) return std::nullopt;
    throw catalogueError(CatalogueErrorCode::unreadable,
                         "The song catalogue index " + path.string() + " cannot be read.");
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    throw catalogueError(CatalogueErrorCode::unreadable,
                         "The song catalogue index " + path.string() + " cannot be read.");
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // An empty file cannot be mapped, so it is refused as not an index.
  if (size == 0) {
    ::close(fd);
    throwNotAnIndex();
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (data == MAP_FAILED) {
    throw catalogueError(CatalogueErrorCode::unreadable,
                         "The song catalogue index " + path.string() + " cannot be read.");
  }
  // A search reads a few small parts of the file: no reading ahead.
  ::madvise(data, size, MADV_RANDOM);
  // The mapping is handed to decodeIndex, which may keep it alive inside the index.
  auto mapping = std::make_shared<const MappedFile>(data, size);
  const char* bytes = mapping->data();
  return decodeIndex(mapping, bytes, size);
}

void writeCatalogueIndex(const std::filesystem::path& path,
                         const std::vector<CatalogueEntry>& entries, std::uint64_t nextId,
                         const CatalogueBucketSource& buckets) {
  // If encoding throws, the writer's destructor removes the temporary file and the old index
  // stays.
  FileWriter out(path);
  encodeIndex(out, entries, nextId, buckets);
  out.commit();
}

void writeCatalogueIndex(const std::filesystem::path& path,
                         const std::vector<CatalogueEntry>& entries, std::uint64_t nextId) {
  // Builds the landmark index from the landmarks the entries carry.
  const SongIndex index = indexOfEntries(entries);
  writeCatalogueIndex(path, entries, nextId, bucketsOf(index));
}

}  // namespace tz
