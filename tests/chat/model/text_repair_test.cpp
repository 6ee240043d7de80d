/*
 * Tests that repairedUtf8 turns each byte that is not part of well-formed UTF-8 into kReplacement
 * while leaving valid text as it is, that isValidUtf8 agrees with it, and that repairTexts fixes
 * every text field of a Chat so the JSON writer accepts it.
 */
#include "chat/model/text_repair.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/json.h"

namespace tz {
namespace {

// What each rejected byte becomes; a sequence cut short yields one of these per byte, not one per
// sequence.
const std::string kReplacement = "\xEF\xBF\xBD";

TEST(TextRepairTest, BadBytesBecomeReplacementCharactersAndGoodTextStays) {
  struct Case {
    const char* what;
    std::string text;
    std::string repaired;
  };
  const Case cases[] = {
      {"ascii", "plain text", "plain text"},
      {"two to four bytes", "é € 😀", "é € 😀"},
      {"a stray continuation byte", "a\x80z", "a" + kReplacement + "z"},
      {"a lead byte cut at the end", "ok\xC3", "ok" + kReplacement},
      {"a four-byte sequence cut short", "\xF0\x9F\x98",
       kReplacement + kReplacement + kReplacement},
      {"an overlong slash", "\xC0\xAF", kReplacement + kReplacement},
      {"an overlong three-byte form", "\xE0\x80\xAF", kReplacement + kReplacement + kReplacement},
      {"a surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"past U+10FFFF", "\xF4\x90\x80\x80",
       kReplacement + kReplacement + kReplacement + kReplacement},
      {"latin-1 text", "caf\xE9 cr\xE8me", "caf" + kReplacement + " cr" + kReplacement + "me"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repairedUtf8(c.text), c.repaired) << c.what;
    // Text counts as valid exactly when repair leaves it unchanged.
    EXPECT_EQ(isValidUtf8(c.text), c.text == c.repaired) << c.what;
    EXPECT_TRUE(isValidUtf8(c.repaired)) << c.what;
    // What the JSON writer refused before it accepts after.
    EXPECT_NO_THROW((void)jsonData(Json(repairedUtf8(c.text)))) << c.what;
    // Only texts that repair changed are expected to make the writer throw.
    if (c.text != c.repaired) {
      EXPECT_ANY_THROW((void)jsonData(Json(c.text))) << c.what;
    }
  }
}

TEST(TextRepairTest, AChatIsRepairedInEveryTextItHolds) {
  Chat chat;
  chat.meta.id = "C3D4E5F6-A7B8-4C9D-8E0F-1A2B3C4D5E6F";
  Message pasted{"7D1C9E2A-3B4F-4A5C-8D6E-9F0A1B2C3D4E",
                 Message::Role::user,
                 "%@ \xFF",
                 "pasted \xC3",
                 std::nullopt,
                 Message::Type::generated};
  chat.messages = {pasted};
  // The copy held in meta is a separate message and is checked separately below.
  chat.meta.message = pasted;
  EXPECT_TRUE(repairTexts(chat));
  EXPECT_EQ(chat.messages[0].text, "pasted " + kReplacement);
  EXPECT_EQ(chat.messages[0].context, "%@ " + kReplacement);
  EXPECT_EQ(chat.meta.message->text, "pasted " + kReplacement);
  EXPECT_NO_THROW((void)jsonData(Json(chat)));
  // A second pass returns false, so the result tells whether anything changed.
  EXPECT_FALSE(repairTexts(chat)) << "nothing left to repair";
}

}  // namespace
}  // namespace tz
