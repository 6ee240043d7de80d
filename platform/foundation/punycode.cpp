/*
 * Turns host names into their ASCII form: the UTF-8 text is decoded into code points, capitals of
 * a few scripts are lowercased, the host is cut into labels at any dot character, and each label
 * holding a point outside ASCII is Punycode-encoded behind "xn--". punycodeEncode writes the
 * label's ASCII points first, then one variable-length number per other point saying where it
 * goes, with a bias that adapts after each number.
 */
#include "foundation/punycode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tz {
namespace {

constexpr std::uint64_t kBase = 36;
constexpr std::uint64_t kTMin = 1;
constexpr std::uint64_t kTMax = 26;
constexpr std::uint64_t kSkew = 38;
constexpr std::uint64_t kDamp = 700;
constexpr std::uint64_t kInitialBias = 72;
constexpr char32_t kInitialN = 0x80;
constexpr std::uint64_t kMaxDelta = std::numeric_limits<std::uint32_t>::max();

char digit(std::uint64_t value) {
  return static_cast<char>(value < 26 ? 'a' + value : '0' + (value - 26));
}

// Rescales the bias after each emitted number, damping the first one of a label much harder;
// adapt(745, 6, true) gives 745 / 700 = 1, then 1 + 1 / 6 = 1, no loop, and 36 * 1 / (1 + 38) = 0.
std::uint64_t adapt(std::uint64_t delta, std::uint64_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint64_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

// Appends `delta` as a variable-length number for the current bias.
void appendNumber(std::string& out, std::uint64_t delta, std::uint64_t bias) {
  // Each digit's threshold t lies between 1 and 26 by how far k is past the bias, and a digit
  // below t ends the number; 745 with bias 72 gives 'k' (1 + 744 % 35 = 10), then 'v' (21), then
  // 'a', so "bücher" becomes "bcher-kva".
  std::uint64_t q = delta;
  for (std::uint64_t k = kBase;; k += kBase) {
    const std::uint64_t t = k <= bias ? kTMin : (k >= bias + kTMax ? kTMax : k - bias);
    if (q < t) break;
    out += digit(t + (q - t) % (kBase - t));
    q = (q - t) / (kBase - t);
  }
  out += digit(q);
}

// The code points of UTF-8 text; nullopt for malformed text.
std::optional<std::u32string> decodeUTF8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow; a byte that can only continue a
    // sequence gives -1 and is rejected.
    const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0 || lead > 0xF4) return std::nullopt;
    if (static_cast<std::size_t>(extra) >= text.size() - i) return std::nullopt;
    char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int n = 1; n <= extra; ++n) {
      const auto next = static_cast<unsigned char>(text[i + n]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      point = (point << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (a point written with more bytes than it needs), points beyond the
    // Unicode range and surrogates.
    if (point < kSmallest[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return std::nullopt;
    }
    out += point;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The small letter of a capital of Latin, Greek or Cyrillic script (the
// letters of nearly every host name outside ASCII); other points unchanged.
char32_t lowercased(char32_t point) {
  const auto between = [point](char32_t first, char32_t last) {
    return point >= first && point <= last;
  };
  if (between(U'A', U'Z') || (between(0xC0, 0xDE) && point != 0xD7)) return point + 0x20;
  if ((between(0x391, 0x3AB) && point != 0x3A2) || between(0x410, 0x42F)) return point + 0x20;
  if (between(0x400, 0x40F)) return point + 0x50;
  if (point == 0x178) return 0xFF;
  const bool evenCapital = between(0x100, 0x137) || between(0x14A, 0x177);
  const bool oddCapital = between(0x139, 0x148) || between(0x179, 0x17E);
  // In these ranges capitals and small letters alternate, capitals on even points in the first
  // group and on odd points in the second.
  if ((evenCapital && point % 2 == 0) || (oddCapital && point % 2 == 1)) return point + 1;
  return point;
}

bool isLabelDot(char32_t point) {
  return point == U'.' || point == U'\u3002' || point == U'\uFF0E' || point == U'\uFF61';
}

// One label of a host in its ASCII form.
std::optional<std::string> labelToASCII(std::u32string_view label) {
  // An all-ASCII label, the empty one included, is copied as it is, so doubled or trailing dots
  // survive.
  const bool ascii =
      std::all_of(label.begin(), label.end(), [](char32_t point) { return point < 0x80; });
  if (ascii) {
    std::string out;
    for (char32_t point : label) out += static_cast<char>(point);
    return out;
  }
  const auto encoded = punycodeEncode(label);
  if (!encoded) return std::nullopt;
  return "xn--" + *encoded;
}

}  // namespace

std::optional<std::string> punycodeEncode(std::u32string_view label) {
  std::string out;
  for (char32_t point : label) {
    if (point < 0x80) out += static_cast<char>(point);
  }
  const std::uint64_t basic = out.size();
  if (basic > 0) out += '-';
  char32_t n = kInitialN;
  std::uint64_t delta = 0;
  std::uint64_t bias = kInitialBias;
  for (std::uint64_t handled = basic; handled < label.size();) {
    char32_t next = std::numeric_limits<char32_t>::max();
    for (char32_t point : label) {
      if (point >= n) next = std::min(next, point);
    }
    // Moving n up to the next point costs one step for every position in each of the (next - n)
    // rounds; the running delta must stay within 32 bits.
    delta += static_cast<std::uint64_t>(next - n) * (handled + 1);
    if (delta > kMaxDelta) return std::nullopt;
    n = next;
    for (char32_t point : label) {
      if (point < n && ++delta > kMaxDelta) return std::nullopt;
      if (point != n) continue;
      appendNumber(out, delta, bias);
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::optional<std::string> hostToASCII(std::string_view host) {
  auto points = decodeUTF8(host);
  if (!points) return std::nullopt;
  std::string out;
  std::u32string label;
  const auto flush = [&]() -> bool {
    auto ascii = labelToASCII(label);
    if (!ascii) return false;
    out += *ascii;
    label.clear();
    return true;
  };
  for (char32_t point : *points) {
    if (isLabelDot(point)) {
      if (!flush()) return std::nullopt;
      out += '.';
      continue;
    }
    // Lowercasing before encoding makes "Bücher" and "bücher" give the same label.
    label += lowercased(point);
  }
  if (!flush()) return std::nullopt;
  return out;
}

}  // namespace tz
