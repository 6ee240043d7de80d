/*
 * Checks how chats, their metas, sources, messages and image attachments are written to and read
 * from JSON. A hand-written chat file is decoded and compared to the same chat built in code,
 * every model type is written out and read back, and the exact written form is pinned: absent
 * optionals are left out, whole numbers are written as floats, and stored bytes escape slashes.
 * Decoding is strict: one wrong, missing or misplaced field anywhere makes decodeChat or
 * decodeChatMetas throw Error for the whole file or list. Unknown keys and null optionals are
 * still accepted.
 */
#include <gtest/gtest.h>

#include <functional>

#include "chat/model/chat.h"
#include "foundation/error.h"

namespace tz {
namespace {

// The attachment id used throughout. The decoder expects the image file to be this UUID directly
// under attachment/ in the documents directory.
const char* kAttachmentId = "0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B";

// A chat file as the app writes it: a homework scan with its photo and the
// model's answer (slashes escaped, keys in any order, an unknown key).
const char* kHomeworkChatFile = R"({
  "messages": [
    {"id": "7D1C9E2A-3B4F-4A5C-8D6E-9F0A1B2C3D4E", "role": "user",
     "context": "%@.\nWrite math expressions in LaTex.", "text": "Solve this step-by-step",
     "image": {"id": "0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", "size": [768, 1024.5, 3],
               "path": {"file": "attachment\/0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B",
                        "directory": "documents"}},
     "type": "generated"},
    {"type": "generated", "text": "x = 2", "role": "model", "context": null,
     "id": "5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D"}
  ],
  "meta": {
    "id": "C3D4E5F6-A7B8-4C9D-8E0F-1A2B3C4D5E6F",
    "createdDate": 718300000.25,
    "modifiedDate": 718300042,
    "message": {"id": "7D1C9E2A-3B4F-4A5C-8D6E-9F0A1B2C3D4E", "role": "user",
                "context": "%@.\nWrite math expressions in LaTex.",
                "text": "Solve this step-by-step",
                "image": {"id": "0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B", "size": [768, 1024.5],
                          "path": {"file": "attachment\/0F8E2B4C-6A1D-4E3F-9B7A-2C5D8E1F4A6B",
                                   "directory": "documents"}},
                "type": "generated"},
    "source": {"scan": {"mode": "homework"}},
    "pinned": true
  }
})";

// The file's first message built in code. The file gives its size as [768, 1024.5, 3] and it still
// decodes to this two-number Size, so a third number is ignored, while a single number is rejected
// by the mutations below. The meta's preview message is this same value.
Message homeworkRequest() {
  return Message{"7D1C9E2A-3B4F-4A5C-8D6E-9F0A1B2C3D4E",
                 Message::Role::user,
                 "%@.\nWrite math expressions in LaTex.",
                 "Solve this step-by-step",
                 ImageAttachment::withId(kAttachmentId, Size{768, 1024.5}),
                 Message::Type::generated};
}

// The chat the hand-written file must decode to. Dates are seconds since the reference date, and
// the .25 in the created date checks that fractions survive. The model answer has no context,
// matching the file's null.
Chat homeworkChat() {
  Chat chat;
  chat.meta.id = "C3D4E5F6-A7B8-4C9D-8E0F-1A2B3C4D5E6F";
  chat.meta.createdDate = Date::fromReferenceDate(718300000.25);
  chat.meta.modifiedDate = Date::fromReferenceDate(718300042);
  chat.meta.message = homeworkRequest();
  chat.meta.source = Chat::Source::scan(ScanMode::homework);
  chat.messages = {homeworkRequest(),
                   Message{"5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D", Message::Role::model,
                           std::nullopt, "x = 2", std::nullopt, Message::Type::generated}};
  return chat;
}

// A written chat has exactly the two keys this compares, messages and meta, as WrittenForm checks.
bool sameChat(const Chat& a, const Chat& b) { return a.meta == b.meta && a.messages == b.messages; }

TEST(ChatJsonTest, HandWrittenHomeworkChatFileDecodes) {
  Chat chat = decodeChat(Json::parse(kHomeworkChatFile));
  EXPECT_TRUE(sameChat(chat, homeworkChat()));
  // Spot checks of what the screens rely on.
  ASSERT_EQ(chat.messages.size(), 2u);
  const auto& image = chat.messages[0].image;
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->path.file, std::string("attachment/") + kAttachmentId);
  EXPECT_EQ(image->path.directory, Directory::documents);
  EXPECT_EQ(image->size, (Size{768, 1024.5}));
  EXPECT_EQ(chat.meta.source.scanMode(), ScanMode::homework);
  // Compared exactly, without a tolerance: 0.25 has an exact binary form, so the parsed double
  // must equal it.
  EXPECT_EQ(chat.meta.createdDate.timeIntervalSinceReferenceDate(), 718300000.25);
  EXPECT_FALSE(chat.messages[1].context.has_value());
  // prompt() puts the text in place of the context's %@. Here the text is followed by the rest of
  // the context, ".\nWrite math expressions in LaTex.".
  EXPECT_EQ(chat.messages[0].prompt(),
            "Solve this step-by-step.\nWrite math expressions in LaTex.");
}

TEST(ChatJsonTest, EveryModelRoundTrips) {
  Chat chat = homeworkChat();
  // Dumping and parsing again sends each model through text, not only through the Json tree.
  EXPECT_TRUE(sameChat(decodeChat(Json::parse(Json(chat).dump())), chat));

  for (ScanMode mode : ScanModes::allCases) {
    Chat::Source source = Chat::Source::scan(mode);
    EXPECT_EQ(Json::parse(Json(source).dump()).get<Chat::Source>(), source);
  }
  // The chat source is read straight from the Json value, with no text step in between.
  EXPECT_EQ(Json(Chat::Source::chat()).get<Chat::Source>(), Chat::Source::chat());

  // A negative date and a fractional one near 1e9 must read back equal. This meta has no preview
  // message.
  Chat::Meta bare{"ID", Date::fromReferenceDate(-12.5), Date::fromReferenceDate(1e9 + 0.1),
                  std::nullopt, Chat::Source::chat()};
  EXPECT_EQ(Json::parse(Json(bare).dump()).get<Chat::Meta>(), bare);

  std::vector<Chat::Meta> metas{chat.meta, bare};
  EXPECT_EQ(decodeChatMetas(Json::parse(Json(metas).dump())), metas);

  // Sizes with no short decimal form, such as 1/3, must still read back equal.
  ImageAttachment attachment = ImageAttachment::withId(kAttachmentId, Size{0.1, 1.0 / 3});
  EXPECT_EQ(Json::parse(Json(attachment).dump()).get<ImageAttachment>(), attachment);

  for (const Message& message : Message::openingMessages()) {
    EXPECT_EQ(Json::parse(Json(message).dump()).get<Message>(), message);
  }
}

TEST(ChatJsonTest, WrittenForm) {
  // The written form is pinned: absent context and image are left out, not written as null.
  Json message = Message{"ID",    Message::Role::model, std::nullopt,
                         "Hello", std::nullopt,         Message::Type::predefined};
  EXPECT_EQ(message,
            Json::parse(R"({"id":"ID","role":"model","text":"Hello","type":"predefined"})"));
  EXPECT_FALSE(message.contains("context"));
  EXPECT_FALSE(message.contains("image"));

  // A source is an object with one key naming its case. A scan nests its mode, and a chat holds an
  // empty object.
  EXPECT_EQ(Json(Chat::Source::scan(ScanMode::plantDetector)).dump(),
            R"({"scan":{"mode":"plantDetector"}})");
  EXPECT_EQ(Json(Chat::Source::chat()).dump(), R"({"chat":{}})");

  Json meta = Chat::Meta{"M", Date::fromReferenceDate(10.5), Date::fromReferenceDate(11),
                         std::nullopt, Chat::Source::chat()};
  // The whole-second date 11 is expected as 11.0, and there is no message key because the preview
  // is absent.
  EXPECT_EQ(meta, Json::parse(R"({"id":"M","createdDate":10.5,"modifiedDate":11.0,
                                  "source":{"chat":{}}})"));

  Json attachment = ImageAttachment::withId(kAttachmentId, Size{3, 4});
  EXPECT_EQ(attachment["size"], Json::parse("[3.0, 4.0]"));
  EXPECT_EQ(attachment["path"], Json::parse(std::string(R"({"file":"attachment/)") + kAttachmentId +
                                            R"(","directory":"documents"})"));

  // A chat writes exactly two top-level keys.
  Json chat = homeworkChat();
  EXPECT_EQ(chat.size(), 2u);
  EXPECT_TRUE(chat["messages"].is_array());
}

// Replaces the value at a JSON pointer of the good file (or removes it).
struct Mutation {
  // Label printed if this mutation decodes without an error.
  const char* what;
  // A JSON pointer into kHomeworkChatFile, such as /messages/0/image/size.
  const char* pointer;
  std::optional<Json> value;  // nothing removes the key
};

// Each mutation is applied alone to a fresh copy of the good file, and decoding must throw Error.
// The path cases require the image file to be a UUID name directly inside attachment/ in the
// documents directory. Names that climb out, are absolute, sit in another folder, are nested or
// are not a UUID all fail.
TEST(ChatJsonTest, OneWrongFieldMakesTheWholeFileUnreadable) {
  const std::string attachment = "/messages/0/image";
  const Mutation mutations[] = {
      {"unknown role", "/messages/1/role", Json("assistant")},
      {"role in another case", "/messages/0/role", Json("User")},
      {"unknown type", "/messages/1/type", Json("Generated")},
      {"missing text", "/messages/1/text", std::nullopt},
      {"missing id", "/messages/0/id", std::nullopt},
      {"number for id", "/messages/0/id", Json(7)},
      {"number for context", "/messages/0/context", Json(5)},
      {"image not an object", "/messages/0/image", Json("photo.png")},
      {"size of one number", "/messages/0/image/size", Json::array({768})},
      {"size of texts", "/messages/0/image/size", Json::array({"768", "1024"})},
      {"size missing", "/messages/0/image/size", std::nullopt},
      {"unknown directory", "/messages/0/image/path/directory", Json("Documents")},
      {"path missing", "/messages/0/image/path", std::nullopt},
      {"attachment in another root", "/messages/0/image/path/directory", Json("caches")},
      {"path climbing out", "/messages/0/image/path/file", Json("../../etc/passwd")},
      {"path through the folder", "/messages/0/image/path/file",
       Json("attachment/../chat/metas.json")},
      {"absolute path", "/messages/0/image/path/file", Json("/etc/passwd")},
      {"another folder", "/messages/0/image/path/file", Json(std::string("chat/") + kAttachmentId)},
      {"name that is no UUID", "/messages/0/image/path/file", Json("attachment/photo.png")},
      {"nested name", "/messages/0/image/path/file",
       Json(std::string("attachment/") + kAttachmentId + "/x")},
      {"messages not a list", "/messages", Json::object()},
      {"a message that is no object", "/messages/1", Json("x = 2")},
      {"missing messages", "/messages", std::nullopt},
      {"missing meta", "/meta", std::nullopt},
      {"date as text", "/meta/createdDate", Json("2023-10-05")},
      {"missing modified date", "/meta/modifiedDate", std::nullopt},
      {"bad preview message", "/meta/message/type", Json(1)},
      {"both source keys", "/meta/source",
       Json::parse(R"({"scan":{"mode":"homework"},"chat":{}})")},
      {"no source key", "/meta/source", Json::parse(R"({"other":{}})")},
      {"scan mode in another case", "/meta/source/scan/mode", Json("Homework")},
      {"scan without mode", "/meta/source/scan", Json::object()},
      {"chat source not an object", "/meta/source", Json::parse(R"({"chat":true})")},
      {"missing source", "/meta/source", std::nullopt},
  };
  const Json good = Json::parse(kHomeworkChatFile);
  // The untouched file must decode, so each throw below comes from its single mutation.
  ASSERT_NO_THROW(decodeChat(good));
  for (const auto& mutation : mutations) {
    Json bad = good;
    Json::json_pointer pointer(mutation.pointer);
    if (mutation.value) {
      // Assigning through the pointer replaces the value. Every pointer given with a value already
      // exists in the good file.
      bad[pointer] = *mutation.value;
    } else {
      // Removal goes through the parent and erases the last token as a key. Every removal in the
      // list is of an object key.
      bad[pointer.parent_pointer()].erase(pointer.back());
    }
    EXPECT_THROW(decodeChat(bad), Error) << mutation.what;
  }
  // A top-level array instead of an object is rejected too.
  EXPECT_THROW(decodeChat(Json::array()), Error);
}

TEST(ChatJsonTest, OneBadMetaMakesTheWholeListUnreadable) {
  Json metas = Json::array({Json(homeworkChat().meta), Json(homeworkChat().meta)});
  ASSERT_EQ(decodeChatMetas(metas).size(), 2u);
  // An empty source in the second meta alone makes the whole list throw; that meta is not skipped.
  metas[1]["source"] = Json::object();
  EXPECT_THROW(decodeChatMetas(metas), Error);
  // The list must be an array, so an object throws.
  EXPECT_THROW(decodeChatMetas(Json::object()), Error);
}

TEST(ChatJsonTest, SourceNeedsExactlyOneCaseKey) {
  // The three texts have two case keys, no key, and only an unknown key. Reading each must fail
  // with the error about the number of keys.
  for (const char* text : {R"({"scan":{"mode":"homework"},"chat":{}})", R"({})", R"({"x":{}})"}) {
    try {
      Json::parse(text).get<Chat::Source>();
      ADD_FAILURE() << text << " was read";
    } catch (const Error& error) {
      EXPECT_NE(error.localizedDescription().find("Invalid number of keys found, expected one."),
                std::string::npos)
          << error.localizedDescription();
    }
  }
  // Other keys do not count, and the contents of "chat" are ignored.
  EXPECT_EQ(Json::parse(R"({"chat":{"x":1},"other":2})").get<Chat::Source>(), Chat::Source::chat());
  // Extra keys inside the scan object are ignored as well as the unknown top-level key.
  EXPECT_EQ(Json::parse(R"({"scan":{"mode":"coinDetector","x":1},"y":{}})").get<Chat::Source>(),
            Chat::Source::scan(ScanMode::coinDetector));
}

// An explicit null reads the same as a missing key for context, image and the meta's preview
// message.
TEST(ChatJsonTest, AbsentOptionalsReadFromMissingOrNull) {
  auto message = Json::parse(R"({"id":"A","role":"user","context":null,"text":"t","image":null,
                                 "type":"system"})")
                     .get<Message>();
  EXPECT_FALSE(message.context.has_value());
  EXPECT_FALSE(message.image.has_value());
  auto meta = Json::parse(R"({"id":"M","createdDate":1,"modifiedDate":2,"message":null,
                              "source":{"chat":{}}})")
                  .get<Chat::Meta>();
  EXPECT_FALSE(meta.message.has_value());
}

}  // namespace
}  // namespace tz

namespace tz {
namespace {

// The stored bytes escape each slash as \/, as the hand-written file does, so no plain attachment/
// appears. Whole numbers are written as floats, such as 768.0, and fractions in their short form,
// such as 718300000.25.
TEST(ChatJsonTest, StoredBytesEscapeSlashesAndKeepShortestNumbers) {
  const std::string bytes = stringFromData(jsonData(Json(homeworkChat())));
  EXPECT_NE(bytes.find(std::string(R"("file":"attachment\/)") + kAttachmentId + "\""),
            std::string::npos)
      << bytes;
  EXPECT_EQ(bytes.find("attachment/"), std::string::npos);
  EXPECT_NE(bytes.find(R"("createdDate":718300000.25)"), std::string::npos);
  EXPECT_NE(bytes.find(R"("size":[768.0,1024.5])"), std::string::npos);
  EXPECT_NE(bytes.find(R"(Write math expressions in LaTex.)"), std::string::npos);

  // Both forms read back to the same chat.
  std::string unescaped = bytes;
  // Removes the backslash of each \/ pair. The search restarts at the slash left in its place,
  // which cannot match again, so each pair is undone once.
  for (std::size_t at = unescaped.find("\\/"); at != std::string::npos;
       at = unescaped.find("\\/", at)) {
    unescaped.erase(at, 1);
  }
  // The reader takes both the escaped bytes and the plain form.
  EXPECT_TRUE(sameChat(decodeChat(parseJson(bytes)), homeworkChat()));
  EXPECT_TRUE(sameChat(decodeChat(parseJson(unescaped)), homeworkChat()));
}

}  // namespace
}  // namespace tz
