/*
 * Tests the byte helpers. It covers base64 and hex encoding and decoding, where decoding gives
 * nullopt on bad input, and byte-for-byte conversion between std::string and Data.
 */
#include "foundation/data.h"

#include <gtest/gtest.h>

#include <random>

namespace tz {
namespace {

TEST(DataTest, Base64EncodesAndDecodesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    // Labels any failure with the plain input of that case.
    SCOPED_TRACE(plain);
    EXPECT_EQ(base64Encode(dataFromString(plain)), encoded);
    EXPECT_EQ(base64Decode(encoded), dataFromString(plain));
  }
}

TEST(DataTest, Base64RoundTripsEveryByteValueAndLength) {
  std::mt19937 random(7);
  // Lengths 0 to 69 cover every remainder of length mod 3, so every padding case, and the fixed
  // seed makes failures repeatable.
  for (std::size_t length = 0; length < 70; ++length) {
    Data data(length);
    for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
    EXPECT_EQ(base64Decode(base64Encode(data)), data) << length;
  }
  Data all(256);
  // Each byte value appears once, so every alphabet character is written and read back.
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(base64Decode(base64Encode(all)), all);
}

TEST(DataTest, Base64AcceptsMissingPaddingButRejectsBadInput) {
  // Unpadded input is accepted when its length still ends on a whole byte; a single leftover
  // character, as in "Z", is rejected below.
  EXPECT_EQ(base64Decode("Zm8"), dataFromString("fo"));
  EXPECT_EQ(base64Decode("Zg"), dataFromString("f"));
  for (const char* bad : {"Z", "Zm9v!", "Zm 9v", "Zm9v\n", "Z===", "Zm=v", "=Zm9",
                          "Zh==", "Zm9=", "Zm9vYg=", "-_8="}) {
    // Stray punctuation, spaces, newlines, padding at the start or middle, wrong padding length
    // and characters outside the standard alphabet all give nullopt.
    EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
  }
}

TEST(DataTest, HexRoundTripsAndRejectsBadDigits) {
  EXPECT_EQ(hexEncode(Data{0x00, 0xAB, 0x10, 0xFF}), "00ab10ff");
  EXPECT_EQ(hexDecode("00AB10ff"), (Data{0x00, 0xAB, 0x10, 0xFF}));
  EXPECT_EQ(hexDecode(""), Data{});
  // An odd number of digits is rejected, as are non-hex characters; decoding reads either case,
  // while encoding writes lower case.
  EXPECT_EQ(hexDecode("abc"), std::nullopt);
  EXPECT_EQ(hexDecode("zz"), std::nullopt);
}

TEST(DataTest, StringsConvertByteForByte) {
  // The explicit length keeps the embedded zero byte, where a plain C string would end, so both
  // conversions must carry all five bytes.
  const std::string text("a\0b\xC3\xA9", 5);
  EXPECT_EQ(dataFromString(text).size(), 5u);
  EXPECT_EQ(stringFromData(dataFromString(text)), text);
}

}  // namespace
}  // namespace tz
