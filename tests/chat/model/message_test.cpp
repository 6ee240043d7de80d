/*
 * Tests the Message model: its two shared opening messages, which role and type pairs count as
 * user or model generated, how prompt() fills the context template with the text, the raw string
 * values of its enums, and equality and hashing. It also checks ImageAttachment's path rule, which
 * accepts only a documents-directory file under attachment/ named by a hyphenated UUID in either
 * letter case.
 */
#include "chat/model/message.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "app/resources/generated_strings.h"

namespace tz {
namespace {

TEST(MessageTest, OpeningMessagesAreMadeOnce) {
  const Message& hi = Message::systemHi();
  EXPECT_EQ(hi.role, Message::Role::user);
  EXPECT_EQ(hi.type, Message::Type::system);
  EXPECT_EQ(hi.text, "Hi");
  EXPECT_FALSE(hi.context || hi.image);
  EXPECT_TRUE(UUID::fromString(hi.id).has_value());
  // uuidString() returns the same text only if the stored id is already in that canonical form.
  EXPECT_EQ(hi.id, UUID::fromString(hi.id)->uuidString());  // upper case

  const Message& greeting = Message::greeting();
  EXPECT_EQ(greeting.role, Message::Role::model);
  EXPECT_EQ(greeting.type, Message::Type::predefined);
  EXPECT_EQ(greeting.text, GeneratedStrings::Project::chatModelGreeting());
  EXPECT_NE(greeting.id, hi.id);

  // Two home chats made in one run share the ids of their opening messages.
  std::vector<Message> first = Message::openingMessages();
  std::vector<Message> second = Message::openingMessages();
  EXPECT_EQ(first, second);
  // Exactly the system hi followed by the greeting, in that order.
  EXPECT_EQ(first, (std::vector<Message>{hi, greeting}));
}

TEST(MessageTest, GeneratedTests) {
  struct Case {
    Message::Role role;
    Message::Type type;
    bool user;
    bool model;
  };
  // Only the generated type counts, and only for the matching role; system and predefined messages
  // are neither, whatever their role.
  const Case cases[] = {
      {Message::Role::user, Message::Type::generated, true, false},
      {Message::Role::model, Message::Type::generated, false, true},
      {Message::Role::user, Message::Type::system, false, false},
      {Message::Role::model, Message::Type::predefined, false, false},
      {Message::Role::user, Message::Type::predefined, false, false},
  };
  for (const auto& c : cases) {
    // Fields follow the order id, role, context, text, image, type.
    Message message{"ID", c.role, std::nullopt, "t", std::nullopt, c.type};
    EXPECT_EQ(message.isUserGenerated(), c.user);
    EXPECT_EQ(message.isModelGenerated(), c.model);
  }
  // The greeting has the model role but is predefined, so it is not model generated.
  EXPECT_FALSE(Message::greeting().isModelGenerated());
}

TEST(MessageTest, ContextTakesTheTextAsPlainText) {
  struct Case {
    std::optional<std::string> context;
    const char* text;
    const char* expected;
  };
  // Without a context the text alone is the prompt; a context with no %@ drops the text entirely,
  // and an empty context gives an empty prompt.
  const Case cases[] = {
      {std::nullopt, "What coin is it?", "What coin is it?"},
      {"%@.\nWrite math expressions in LaTex.", "Solve this step-by-step",
       "Solve this step-by-step.\nWrite math expressions in LaTex."},
      {"%@.\nInsert new lines or bullets where necessary.", "Translate text in the photo to German",
       "Translate text in the photo to German.\nInsert new lines or bullets where necessary."},
      // The text is never read as a format, and only one placeholder is filled.
      {"%@!", "100% %s %n %@", "100% %s %n %@!"},
      {"%@ and %@", "a", "a and %@"},
      {"%d %s %@", "x", "%d %s x"},
      {"no placeholder", "ignored", "no placeholder"},
      {"", "t", ""},
  };
  for (const auto& c : cases) {
    Message message{"ID",   Message::Role::user, c.context,
                    c.text, std::nullopt,        Message::Type::generated};
    EXPECT_EQ(message.prompt(), c.expected) << c.context.value_or("(none)");
  }
}

TEST(MessageTest, RawValues) {
  EXPECT_EQ(rawValue(Message::Role::user), "user");
  EXPECT_EQ(rawValue(Message::Role::model), "model");
  EXPECT_EQ(rawValue(Message::Type::system), "system");
  EXPECT_EQ(rawValue(Message::Type::generated), "generated");
  EXPECT_EQ(rawValue(Message::Type::predefined), "predefined");
  // Parsing is case sensitive, so "Model" is rejected, and the empty string matches nothing.
  EXPECT_EQ(messageRoleFromRawValue("Model"), std::nullopt);
  EXPECT_EQ(messageTypeFromRawValue(""), std::nullopt);
}

TEST(MessageTest, EqualityAndHashCoverEveryField) {
  Message base{"ID",
               Message::Role::user,
               "%@",
               "t",
               ImageAttachment::withId("0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", Size{1, 2}),
               Message::Type::generated};
  // Each of the six copies differs from base in exactly one field, so every field must take part
  // in both == and the hash for the set to reach seven entries.
  std::vector<Message> variants(6, base);
  variants[0].id = "OTHER";
  variants[1].role = Message::Role::model;
  variants[2].context.reset();
  variants[3].text = "u";
  // Changes a value nested inside the optional image, so comparison must reach the attachment's
  // size.
  variants[4].image->size.height = 3;
  variants[5].type = Message::Type::system;
  std::unordered_set<Message> set{base};
  for (const auto& variant : variants) {
    EXPECT_NE(variant, base);
    set.insert(variant);
  }
  EXPECT_EQ(set.size(), 7u);
  // Base is already present, so inserting it again must not grow the set.
  set.insert(base);
  EXPECT_EQ(set.size(), 7u);
}

TEST(ImageAttachmentTest, PathRule) {
  ImageAttachment attachment =
      ImageAttachment::withId("0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", Size{640, 480});
  EXPECT_EQ(attachment.path.file, "attachment/0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B");
  EXPECT_EQ(attachment.path.directory, Directory::documents);
  EXPECT_TRUE(ImageAttachment::isAttachmentPath(attachment.path));

  // Rejected: the caches directory, an empty or dot-dot name, an id without hyphens, a capitalised
  // folder name and a file outside the folder; the lower-case id is accepted.
  const std::pair<FilePath, bool> paths[] = {
      {{"attachment/0f8e2b4c-6a1d-4e3f-9b7a-2c5d8e1f4a6b", Directory::documents}, true},
      {{"attachment/0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", Directory::caches}, false},
      {{"attachment/", Directory::documents}, false},
      {{"attachment/..", Directory::documents}, false},
      {{"attachment/0F8E2B4C6A1D4E3F9B7A2C5D8E1F4A6B", Directory::documents}, false},
      {{"Attachment/0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", Directory::documents}, false},
      {{"0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", Directory::documents}, false},
  };
  for (const auto& [path, accepted] : paths) {
    EXPECT_EQ(ImageAttachment::isAttachmentPath(path), accepted) << path.file;
  }
}

}  // namespace
}  // namespace tz
