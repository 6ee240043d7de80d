/*
 * Checks UUID. random() must give version-4 identifiers with variant bits 10 and no repeats over
 * 20,000 draws. uuidString prints upper-case hex in 8-4-4-4-12 groups, and fromString reads it
 * back in either case. Ordering and hashing follow the bytes.
 */
#include "foundation/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace tz {
namespace {

TEST(UUIDTest, RandomIdentifiersAreVersionFourAndDistinct) {
  std::unordered_set<UUID> seen;
  for (int i = 0; i < 20000; ++i) {
    UUID id = UUID::random();
    // The high nibble of byte 6 is the version, 4, and the top two bits of byte 8 are 10.
    EXPECT_EQ(id.bytes()[6] >> 4, 4);
    EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
    EXPECT_TRUE(seen.insert(id).second);
  }
  // Every one of the 122 random bits takes both values across the sample.
  UUID::Bytes ones{}, zeros{};
  // ones gathers each bit seen as 1 and zeros each bit seen as 0, so a bit that took both values
  // is set in both. The 4 version bits and 2 variant bits leave masks 0x0F and 0x3F, giving 128 -
  // 6 = 122 random bits.
  for (const auto& id : seen) {
    for (std::size_t i = 0; i < 16; ++i) {
      ones[i] |= id.bytes()[i];
      zeros[i] |= static_cast<std::uint8_t>(~id.bytes()[i]);
    }
  }
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(ones[i] & zeros[i], i == 6 ? 0x0F : i == 8 ? 0x3F : 0xFF) << i;
  }
}

TEST(UUIDTest, TextIsUpperCaseAndParsesBack) {
  UUID::Bytes bytes{0xE6, 0x21, 0xE1, 0xF8, 0xC3, 0x6C, 0x49, 0x5A,
                    0x93, 0xFC, 0x0C, 0x24, 0x7A, 0x3E, 0x6E, 0x5F};
  UUID id(bytes);
  EXPECT_EQ(id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), id);
  EXPECT_EQ(UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), id);
  UUID random = UUID::random();
  EXPECT_EQ(UUID::fromString(random.uuidString()), random);
}

TEST(UUIDTest, FromStringRejectsOtherForms) {
  // Refused forms: no hyphens, braces, a leading or trailing space, a non-hex digit, a misplaced
  // hyphen, one digit short, underscores, and a leading sign.
  for (const char* bad : {
           "",
           "E621E1F8C36C495A93FC0C247A3E6E5F",
           "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
           " E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5F ",
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
           "E621E1F8-C36C-495A-93FC0-C247A3E6E5F",
           "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
           "E621E1F8_C36C_495A_93FC_0C247A3E6E5F",
           "+621E1F8-C36C-495A-93FC-0C247A3E6E5F",
       }) {
    EXPECT_EQ(UUID::fromString(bad), std::nullopt) << bad;
  }
}

TEST(UUIDTest, OrdersByBytes) {
  auto a = *UUID::fromString("00000000-0000-0000-0000-000000000001");
  auto b = *UUID::fromString("00000000-0000-0000-0000-000000000002");
  // Comparison starts at the first byte, so c sorts after both a and b.
  auto c = *UUID::fromString("10000000-0000-0000-0000-000000000000");
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_NE(a, b);
  std::set<UUID> ordered{c, a, b};
  EXPECT_EQ(*ordered.begin(), a);
  EXPECT_NE(std::hash<UUID>{}(a), std::hash<UUID>{}(b));
}

}  // namespace
}  // namespace tz
