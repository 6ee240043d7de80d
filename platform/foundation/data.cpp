/*
 * Converts between raw bytes and text in three forms: standard padded base64, lower-case hex, and
 * plain byte copies of strings. The encoder packs three bytes into 24 bits and cuts them into four
 * 6-bit alphabet indices. The decoder uses a 256-entry reverse table built at compile time, with
 * -1 for characters outside the alphabet. It gathers six bits per character and emits a byte
 * whenever eight bits are waiting.
 */
#include "foundation/data.h"

#include <array>

namespace tz {
namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps every byte value to its 6-bit index; each unlisted character stays -1, so decoding rejects
// it with one lookup.
constexpr std::array<int, 256> makeBase64Table() {
  std::array<int, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
  return table;
}

constexpr std::array<int, 256> kBase64Table = makeBase64Table();

}  // namespace

std::string base64Encode(const Data& data) {
  std::string out;
  // Four output characters for each started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    // Shifts three bytes into bits 23..0, then reads four 6-bit indices from the top down.
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += kBase64Alphabet[(n >> 6) & 63];
    out += kBase64Alphabet[n & 63];
  }
  const std::size_t rest = data.size() - i;
  // One leftover byte is 8 bits, written as two characters (the last 4 bits zero) plus "=="; two
  // bytes are 16 bits, written as three characters plus "=".
  if (rest == 1) {
    std::uint32_t n = data[i] << 16;
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    std::uint32_t n = (data[i] << 16) | (data[i + 1] << 8);
    out += kBase64Alphabet[(n >> 18) & 63];
    out += kBase64Alphabet[(n >> 12) & 63];
    out += kBase64Alphabet[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<Data> base64Decode(std::string_view text) {
  std::size_t padding = 0;
  // Padding is counted only when the length is a whole number of quads; in unpadded text any '='
  // stays in the body, where the table rejects it.
  if (text.size() % 4 == 0 && !text.empty()) {
    if (text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  }
  std::string_view body = text.substr(0, text.size() - padding);
  // A lone character in a final group carries only 6 bits, too few for a byte; a final group of 2
  // or 3 characters gives 1 or 2 bytes.
  if (body.size() % 4 == 1) return std::nullopt;
  Data out;
  out.reserve(body.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : body) {
    int value = kBase64Table[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    // Example: "TQ" holds 12 bits. One byte comes out at the eighth bit, and the 4 bits left over
    // must be zero.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  // Leftover bits must be zero, as a canonical encoder writes them.
  if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::string hexEncode(const Data& data) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size() * 2);
  for (auto byte : data) {
    // High nibble first, then low, so 0xA5 becomes "a5".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

std::optional<Data> hexDecode(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Data out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int high = hexDigitValue(text[i]);
    int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Example: "Ff" gives 15*16+15 = 255.
    out.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return out;
}

Data dataFromString(std::string_view text) { return Data(text.begin(), text.end()); }

std::string stringFromData(const Data& data) { return std::string(data.begin(), data.end()); }

}  // namespace tz
