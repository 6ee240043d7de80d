/*
 * Makes version 4 identifiers from getrandom and converts between the 16 bytes and the
 * 36-character dashed hexadecimal text. A hash specialization for unordered containers comes at
 * the end.
 */
#include "foundation/uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "foundation/data.h"
#include "foundation/error.h"

namespace tz {
namespace {

// getrandom may return fewer bytes than asked, so the loop continues from `filled`. An interrupted
// call (EINTR) is retried; any other failure throws with errno.
void fillRandom(std::uint8_t* buffer, std::size_t size) {
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t got = ::getrandom(buffer + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error::described("Foundation.UUID", errno,
                             std::string("No random bytes available: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

UUID::UUID() : UUID(random()) {}

UUID UUID::random() {
  Bytes bytes;
  fillRandom(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return UUID(bytes);
}

std::optional<UUID> UUID::fromString(std::string_view text) {
  // With exactly 36 characters and dashes at 8, 13, 18 and 23, the hex groups have even lengths
  // (8, 4, 4, 4, 12), so `i + 1` never lands on a dash or past the end.
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  std::size_t byte = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // Example: "E6" gives 14 * 16 + 6 = 230. A negative digit value rejects the text.
    int high = hexDigitValue(text[i]);
    int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return UUID(bytes);
}

std::string UUID::uuidString() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[bytes_[i] >> 4];
    out += kDigits[bytes_[i] & 15];
  }
  return out;
}

}  // namespace tz

std::size_t std::hash<tz::UUID>::operator()(const tz::UUID& uuid) const noexcept {
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  // The 16 bytes are read as two 64-bit words via memcpy, which avoids unaligned access.
  std::memcpy(&a, uuid.bytes().data(), 8);
  std::memcpy(&b, uuid.bytes().data() + 8, 8);
  // The second word is multiplied before the XOR, so equal halves do not cancel to zero.
  return std::hash<std::uint64_t>{}(a ^ (b * 0x9E3779B97F4A7C15ull));
}
