/*
 * Checks the chat model apart from JSON: which messages are shown, how the preview message is
 * picked, and when a chat counts as an exchange. It also covers how new chats and the shared empty
 * chat read their dates, how sources and metas compare and hash by value, and keeping a meta in
 * user defaults.
 */
#include "chat/model/chat.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "foundation/user_defaults.h"
#include "utils/core/published_storage.h"

namespace tz {
namespace {

// Each message gets a random UUID, so two messages with the same role, type and text still compare
// unequal. The preview test relies on this to tell which message was picked.
Message message(Message::Role role, Message::Type type, std::string text) {
  return Message{
      UUID::random().uuidString(), role, std::nullopt, std::move(text), std::nullopt, type};
}

Message userText(std::string text) {
  return message(Message::Role::user, Message::Type::generated, std::move(text));
}
Message modelAnswer(std::string text) {
  return message(Message::Role::model, Message::Type::generated, std::move(text));
}

TEST(ChatTest, VisibleMessagesLeaveOutTheHiddenOnes) {
  Chat chat;
  chat.messages = Message::openingMessages();
  chat.messages.push_back(userText("2+2?"));
  chat.messages.push_back(modelAnswer("4"));
  // There are two opening messages, and only the greeting among them is visible. The visible list
  // is therefore the greeting followed by the new messages at indices 2 and 3.
  auto visible = chat.visibleMessages();
  ASSERT_EQ(visible.size(), 3u);
  EXPECT_EQ(visible[0], Message::greeting());
  EXPECT_EQ(visible[1], chat.messages[2]);
  EXPECT_EQ(visible[2], chat.messages[3]);
}

TEST(ChatTest, PreviewIsTheFirstUserGeneratedMessageAndIsNeverReplaced) {
  Chat chat;
  chat.messages = Message::openingMessages();
  chat.updateMetaMessage();
  EXPECT_FALSE(chat.meta.message.has_value());

  // The model answer comes first, but only a user-generated message can be the preview, and of the
  // two user messages the first is picked.
  chat.messages.push_back(modelAnswer("hello"));
  Message first = userText("first");
  chat.messages.push_back(first);
  chat.messages.push_back(userText("second"));
  chat.updateMetaMessage();
  EXPECT_EQ(chat.meta.message, first);

  Message earlier = userText("earlier");
  // Once set, the preview stays even when an earlier user message is inserted before it.
  chat.messages.insert(chat.messages.begin(), earlier);
  chat.updateMetaMessage();
  EXPECT_EQ(chat.meta.message, first);
}

TEST(ChatTest, ExchangeNeedsAUserAndAModelGeneratedMessage) {
  struct Case {
    const char* name;
    std::vector<Message> messages;
    bool expected;
  };
  // Order does not matter, as the answer-before-question case shows. The opening messages count as
  // neither the question nor the answer.
  const Case cases[] = {
      {"empty", {}, false},
      {"opening messages only", Message::openingMessages(), false},
      {"user messages only", {userText("a"), userText("b")}, false},
      {"model messages only", {modelAnswer("a")}, false},
      {"answer before question", {modelAnswer("a"), userText("b")}, true},
      {"greeting and a question", {Message::systemHi(), Message::greeting(), userText("q")}, false},
      {"full exchange",
       {Message::systemHi(), Message::greeting(), userText("q"), modelAnswer("a")},
       true},
  };
  for (const auto& c : cases) {
    Chat chat;
    chat.messages = c.messages;
    EXPECT_EQ(chat.hasExchange(), c.expected) << c.name;
  }
}

TEST(ChatTest, NewAndEmptyChatsReadTheClockTwice) {
  double now = 100;
  // Each call moves the clock on by 0.5. make reads it once for the created date and once for the
  // modified date, giving 100.5 and then 101.
  auto clock = [&now] {
    now += 0.5;
    return Date::fromReferenceDate(now);
  };
  Chat chat = Chat::make(clock);
  EXPECT_EQ(chat.meta.createdDate, Date::fromReferenceDate(100.5));
  EXPECT_EQ(chat.meta.modifiedDate, Date::fromReferenceDate(101));
  EXPECT_TRUE(chat.messages.empty());
  EXPECT_FALSE(chat.meta.message.has_value());
  EXPECT_EQ(chat.meta.source, Chat::Source::chat());
  EXPECT_TRUE(UUID::fromString(chat.id()).has_value());
  EXPECT_NE(Chat::make(clock).id(), chat.id());

  // Chat::empty returns one shared chat. Later calls give the same object and id without
  // rebuilding it, and its two dates are clock reads 0.5 apart from whenever it was first built.
  const Chat& empty = Chat::empty(clock);
  EXPECT_EQ(empty.meta.modifiedDate.timeIntervalSince(empty.meta.createdDate), 0.5);
  EXPECT_EQ(&Chat::empty(clock), &empty);
  EXPECT_EQ(Chat::empty(clock).id(), empty.id());
  EXPECT_TRUE(empty.messages.empty());
}

TEST(ChatTest, SourcesAndMetasCompareAndHashByValue) {
  EXPECT_EQ(Chat::Source::chat(), Chat::Source());
  EXPECT_EQ(Chat::Source::scan(ScanMode::homework), Chat::Source::scan(ScanMode::homework));
  EXPECT_NE(Chat::Source::scan(ScanMode::homework), Chat::Source::scan(ScanMode::translator));
  EXPECT_NE(Chat::Source::scan(ScanMode::songSearch), Chat::Source::chat());
  EXPECT_TRUE(Chat::Source::scan(ScanMode::songSearch).isScan());
  EXPECT_FALSE(Chat::Source::chat().scanMode().has_value());

  Chat::Meta meta{"A", Date::fromReferenceDate(1), Date::fromReferenceDate(2), std::nullopt,
                  Chat::Source::chat()};
  Chat::Meta later = meta;
  // A change of one microsecond in one date makes the metas unequal. The set drops the repeated
  // meta but keeps later, so it holds two.
  later.modifiedDate = Date::fromReferenceDate(2.000001);
  EXPECT_NE(meta, later);
  std::unordered_set<Chat::Meta> set{meta, meta, later};
  EXPECT_EQ(set.size(), 2u);
}

TEST(ChatTest, MetasCanBeKeptInTheUserDefaultsAsJsonData) {
  // The storage runs over in-memory user defaults. A stored meta reads back equal under its key,
  // and an unknown key reads as nullopt.
  DataUserDefaultsStorage<Chat::Meta> storage{UserDefaults::inMemory()};
  Chat::Meta meta{"A", Date::fromReferenceDate(1.5), Date::fromReferenceDate(2),
                  userText("question"), Chat::Source::scan(ScanMode::coinDetector)};
  storage.setValue(meta, "meta");
  EXPECT_EQ(storage.value("meta"), meta);
  EXPECT_EQ(storage.value("other"), std::nullopt);
}

}  // namespace
}  // namespace tz
