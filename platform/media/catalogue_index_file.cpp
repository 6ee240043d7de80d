#include "media/catalogue_index_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace tz {

namespace {

constexpr char kMagic[8] = {'T', 'Z', 'S', 'O', 'N', 'G', 'I', 'X'};
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8 + 4;
constexpr std::uint32_t kMaxText = 1 << 16;
constexpr std::uint32_t kMaxRecord = 1u << 30;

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
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xffu));
  }
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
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
  bool text(std::string& s) {
    std::uint32_t size;
    if (!u32(size) || size > kMaxText || size_ - at_ < size) return false;
    s.assign(data_ + at_, size);
    at_ += size;
    return true;
  }
  void skip(std::size_t count) { at_ += std::min(count, size_ - at_); }
  std::size_t remaining() const { return size_ - at_; }
  std::size_t position() const { return at_; }

 private:
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void encodeEntry(Writer& out, const CatalogueEntry& entry) {
  out.text(entry.id);
  out.text(entry.title);
  out.text(entry.artist);
  out.text(entry.url);
  out.text(entry.artworkFile);
  out.text(entry.filePath);
  out.f64(entry.durationSeconds);
  out.u32(static_cast<std::uint32_t>(entry.landmarks.size()));
  for (const SongLandmark& landmark : entry.landmarks) {
    out.u32(landmark.hash);
    out.u32(landmark.time);
  }
}

bool decodeEntry(Reader& in, CatalogueEntry& entry) {
  std::uint32_t count = 0;
  if (!in.text(entry.id) || !in.text(entry.title) || !in.text(entry.artist) ||
      !in.text(entry.url) || !in.text(entry.artworkFile) || !in.text(entry.filePath) ||
      !in.f64(entry.durationSeconds) || !in.u32(count) ||
      in.remaining() != static_cast<std::size_t>(count) * 8) {
    return false;
  }
  entry.landmarks.resize(count);
  for (SongLandmark& landmark : entry.landmarks) {
    in.u32(landmark.hash);
    in.u32(landmark.time);
  }
  return !entry.id.empty();
}

}  // namespace

Error catalogueError(CatalogueErrorCode code, std::string description) {
  return Error::described(kCatalogueErrorDomain, static_cast<std::int64_t>(code),
                          std::move(description));
}

std::string encodeCatalogueIndex(const std::vector<CatalogueEntry>& entries, std::uint64_t nextId) {
  Writer out;
  out.bytes.append(kMagic, sizeof kMagic);
  out.u32(kCatalogueIndexVersion);
  out.u32(static_cast<std::uint32_t>(entries.size()));
  out.u64(nextId);
  out.u32(crc32(out.bytes.data(), out.bytes.size()));
  for (const CatalogueEntry& entry : entries) {
    Writer record;
    encodeEntry(record, entry);
    out.u32(static_cast<std::uint32_t>(record.bytes.size()));
    out.u32(crc32(record.bytes.data(), record.bytes.size()));
    out.bytes += record.bytes;
  }
  return std::move(out.bytes);
}

CatalogueIndexContents decodeCatalogueIndex(const std::string& bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    throw catalogueError(CatalogueErrorCode::damaged, "The file is not a song catalogue index.");
  }
  Reader header(bytes.data() + sizeof kMagic, bytes.size() - sizeof kMagic);
  std::uint32_t version = 0;
  if (!header.u32(version)) {
    throw catalogueError(CatalogueErrorCode::damaged,
                         "The song catalogue index is cut short in its header.");
  }
  if (version > kCatalogueIndexVersion) {
    throw catalogueError(
        CatalogueErrorCode::futureVersion,
        "The song catalogue index was written by a newer version of Tezmo (format " +
            std::to_string(version) + "; this version reads format " +
            std::to_string(kCatalogueIndexVersion) + "). It is left unchanged.");
  }
  CatalogueIndexContents contents;
  std::uint32_t storedCrc = 0;
  if (version == 0 || !header.u32(contents.announcedCount) || !header.u64(contents.nextId) ||
      !header.u32(storedCrc) || crc32(bytes.data(), kHeaderSize - 4) != storedCrc) {
    throw catalogueError(CatalogueErrorCode::damaged,
                         "The song catalogue index has a damaged header.");
  }
  Reader body(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
  while (contents.entries.size() < contents.announcedCount) {
    std::uint32_t size = 0;
    std::uint32_t crc = 0;
    if (!body.u32(size) || !body.u32(crc) || size > kMaxRecord || body.remaining() < size) break;
    const char* record = bytes.data() + kHeaderSize + body.position();
    if (crc32(record, size) != crc) break;
    Reader fields(record, size);
    CatalogueEntry entry;
    if (!decodeEntry(fields, entry)) break;
    contents.entries.push_back(std::move(entry));
    body.skip(size);
  }
  contents.damaged = contents.entries.size() != contents.announcedCount || body.remaining() != 0;
  return contents;
}

std::optional<CatalogueIndexContents> readCatalogueIndex(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof()) {
    throw catalogueError(CatalogueErrorCode::unreadable,
                         "The song catalogue index " + path.string() + " cannot be read.");
  }
  return decodeCatalogueIndex(bytes.str());
}

void writeCatalogueIndex(const std::filesystem::path& path,
                         const std::vector<CatalogueEntry>& entries, std::uint64_t nextId) {
  const std::string bytes = encodeCatalogueIndex(entries, nextId);
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(::getpid());
  auto fail = [&](const std::string& what) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    throw catalogueError(
        CatalogueErrorCode::unwritable,
        "The song catalogue index " + path.string() + " cannot be " + what + ": " + reason + ".");
  };
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("written");
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      fail("written");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    ::close(fd);
    fail("written");
  }
  if (::close(fd) != 0) fail("written");
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("replaced");
}

}  // namespace tz
