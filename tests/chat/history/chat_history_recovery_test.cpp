// What the store does with damaged or hostile stored data, and with work asked
// for before the metas have been loaded.
#include <gtest/gtest.h>

#include "chat/history/chat_history.h"
#include "hostile_json.h"
#include "tests/chat/history/history_fixture.h"

namespace tz {
namespace {

using testing::HistoryTest;
using testing::idsOf;
using testing::RecordingFiles;
using testing::sampleChat;

// Each test starts stores through the fixture's startHistory and waits for them with settle.
class ChatHistoryRecoveryTest : public HistoryTest {
 protected:
  // Saves three chats with a first store and returns them in saving order.
  std::vector<Chat> saveThreeChats() {
    // The chats are not saved in ascending order of their numbers, so a rebuild that sorts by age
    // can be told apart from one that keeps the saving order.
    std::vector<Chat> chats{sampleChat(100), sampleChat(300), sampleChat(200)};
    auto history = startHistory();
    for (const Chat& chat : chats) history->save(chat);
    // The files are written before the store is dropped on return.
    settle(*history);
    return chats;
  }
};

// A meta that parses, used as a known-good element beside bad ones.
const char* kValidMeta =
    R"({"id":"6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C","createdDate":1,"modifiedDate":2,)"
    R"("source":{"chat":{}}})";

// The same meta with any id text, for example metaWithId("metas.json") names the metas file
// itself.
std::string metaWithId(const std::string& id) {
  std::string meta = R"({"id":")";
  meta.append(id).append(R"(","createdDate":1,"modifiedDate":2,"source":{"chat":{}}})");
  return meta;
}

// A JSON array of the given elements.
std::string arrayOf(std::initializer_list<std::string> elements) {
  // The opening bracket alone has size 1, so a comma goes before every element after the first:
  // {"a", "b"} gives "[a,b]", and no elements give "[]".
  std::string array = "[";
  for (const std::string& element : elements) {
    if (array.size() > 1) array.append(",");
    array.append(element);
  }
  return array.append("]");
}

// Hyphenated UUID text is accepted in upper or lower case; braces, missing hyphens, a trailing
// slash, a path prefix, a file name and empty text are all rejected.
TEST(ChatIdTest, OnlyTheStandardUuidTextIsAnId) {
  const std::pair<const char*, bool> cases[] = {
      {"6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C", true},
      {"6e0c8a4b-1f2d-4c3e-9a5b-7d8e9f0a1b2c", true},
      {"{6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C}", false},
      {"6E0C8A4B1F2D4C3E9A5B7D8E9F0A1B2C", false},
      {"6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C/", false},
      {"../6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B", false},
      {"metas.json", false},
      {"", false},
  };
  for (const auto& [text, isId] : cases) {
    EXPECT_EQ(isChatId(text), isId) << text;
  }
  EXPECT_EQ(chatFilePath("6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C"),
            (FilePath{"chat/6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C", Directory::documents}));
}

// Each stored home id is refused at start: the store reports no home id, removes the key, and
// later makes a fresh home chat with a real UUID without touching any file.
TEST_F(ChatHistoryRecoveryTest, AHomeChatIdThatIsNotAUuidIsNeverFollowed) {
  struct Case {
    const char* name;
    PropertyListValue stored;
  };
  const Case cases[] = {
      {"the metas file", PropertyListValue("metas.json")},
      {"a parent folder", PropertyListValue("../../defaults.json")},
      {"an absolute path", PropertyListValue("/etc/passwd")},
      {"empty text", PropertyListValue("")},
      {"a UUID with braces", PropertyListValue("{6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C}")},
      {"a number", PropertyListValue(std::int64_t{42})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bad value is written through a separate defaults object on the same file before the
    // store starts, so the store only sees it when it reads that file.
    auto setup = std::make_shared<UserDefaults>(root / "defaults.json");
    setup->set(ChatHistory::kHomeChatIdKey, c.stored);
    RecordingFiles files;
    auto history = startHistory(files.files());
    EXPECT_EQ(history->homeChatId().value(), std::nullopt);
    EXPECT_EQ(defaults->object(ChatHistory::kHomeChatIdKey), std::nullopt) << "not kept";
    settle(*history);
    // Clearing here limits the recorded paths to what homeChat does.
    files.clear();

    std::optional<Chat> home;
    history->homeChat([&](Chat chat) { home = std::move(chat); });
    settle(*history);
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(isChatId(home->id()));
    EXPECT_EQ(defaults->string(ChatHistory::kHomeChatIdKey), home->id());
    EXPECT_TRUE(files.touched().empty()) << "a fresh home chat reads no file";
  }
}

TEST_F(ChatHistoryRecoveryTest, IdsThatAreNotUuidsNameNoFile) {
  auto history = startHistory();
  Chat kept = sampleChat(1);
  history->save(kept);
  settle(*history);
  ASSERT_TRUE(FileManager::fileExists(metasFile()));

  // The second store records its files; they are cleared after its load, so only the hostile calls
  // below are checked.
  RecordingFiles files;
  history = startHistory(files.files());
  settle(*history);
  files.clear();
  const std::string hostile[] = {"metas.json", "../defaults.json", "", "..", "a/b"};
  for (const std::string& id : hostile) {
    SCOPED_TRACE(id);
    Chat::Meta meta = kept.meta;
    meta.id = id;
    bool loaded = true;
    history->loadChat(id, [&](std::optional<Chat> chat) { loaded = chat.has_value(); });
    // The meta takes the hostile id, so the delete is asked for a file the id would name.
    history->deleteChat(meta);
    Chat chat = sampleChat(2, true, id);
    history->save(chat);
    settle(*history);
    EXPECT_FALSE(loaded);
  }
  EXPECT_TRUE(FileManager::fileExists(metasFile()));
  // The rewritten metas file is the only path that may be touched, since each hostile id is
  // refused before a path is built from it.
  for (const auto& path : files.touched()) {
    EXPECT_EQ(path, metasFile()) << "only the metas file is written again, got " << path;
  }
  EXPECT_EQ(idsInMetasFile(), std::vector<std::string>{kept.id()});
  // Five ids each get one delete and one save, which makes ten reports; loadChat adds none.
  EXPECT_EQ(reportsStartingWith("Invalid Chat Id"), 10u);  // one per delete and per save
}

TEST_F(ChatHistoryRecoveryTest, ACorruptMetasFileLosesNoChat) {
  // Each case replaces the metas file of three saved chats with bad content.
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"cut short", arrayOf({kValidMeta, kValidMeta}).substr(0, 150)},
      {"not JSON", "\x89PNG garbage"},
      {"an object, not a list", "{}"},
      {"a source with both keys",
       R"([{"id":"6E0C8A4B-1F2D-4C3E-9A5B-7D8E9F0A1B2C","createdDate":1,"modifiedDate":2,)"
       R"("source":{"chat":{},"scan":{"mode":"homework"}}}])"},
      {"an id naming the metas file", arrayOf({kValidMeta, metaWithId("metas.json")})},
      {"an id leaving the folder", arrayOf({metaWithId("../attachment/x")})},
      {"empty file", ""},
      {"lists nested 100,000 deep", tz::testing::nestedArrays(100'000)},
      {"objects nested 1,000,000 deep", tz::testing::nestedObjects(1'000'000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty documents folder and a clean report list, so counts and aside
    // files belong to that case only.
    std::filesystem::remove_all(documents(""));
    reports.clear();
    std::vector<Chat> chats = saveThreeChats();
    FileManager::write(metasFile(), dataFromString(c.content));

    auto history = startHistory();
    settle(*history);
    // Rebuilt from the chat files, oldest first, and written back at once.
    const std::vector<std::string> oldestFirst{chats[0].id(), chats[2].id(), chats[1].id()};
    EXPECT_EQ(idsOf(history->metas().value()), oldestFirst);
    EXPECT_EQ(idsInMetasFile(), oldestFirst);
    EXPECT_EQ(reportsStartingWith("Failed To Decode At:"), 1u);
    // The bad file is renamed with a suffix beginning "metas.json.unreadable-", and its bytes are
    // kept unchanged.
    auto aside = chatFolderNames("metas.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u) << "the unreadable file is kept aside";
    EXPECT_EQ(FileManager::readData(documents("chat/" + aside[0])), dataFromString(c.content));

    // After the repair, a save and a restart list all four chats with no second decode report.
    Chat added = sampleChat(400);
    history->save(added);
    settle(*history);
    history = startHistory();
    settle(*history);
    std::vector<std::string> all = oldestFirst;
    all.push_back(added.id());
    EXPECT_EQ(idsOf(history->metas().value()), all);
    EXPECT_EQ(reportsStartingWith("Failed To Decode At:"), 1u) << "nothing new after the repair";
  }
}

TEST_F(ChatHistoryRecoveryTest, RebuildingSkipsUnreadableChatsAndStrayFiles) {
  std::vector<Chat> chats = saveThreeChats();
  std::filesystem::remove(metasFile());
  // The file is cut short, so it no longer parses.
  FileManager::write(chatFile(chats[1].id()), dataFromString("{\"meta\":"));
  // A chat file whose content names another chat is not listed under either id.
  Chat other = sampleChat(50);
  const std::string strayId = UUID::random().uuidString();
  FileManager::write(chatFile(strayId), jsonData(Json(other)));
  // A file whose name is not an id is passed over without a report.
  FileManager::write(documents("chat/notes.txt"), dataFromString("x"));

  auto history = startHistory();
  settle(*history);
  // Only the two readable chats are listed; the stray file is not listed under its own id or under
  // the other chat's id.
  EXPECT_EQ(idsOf(history->metas().value()),
            (std::vector<std::string>{chats[0].id(), chats[2].id()}));
  EXPECT_EQ(reportsStartingWith("Failed To Decode At:"), 1u);
  EXPECT_EQ(chatFolderNames(chats[1].id() + ".unreadable-").size(), 1u);
}

TEST_F(ChatHistoryRecoveryTest, SavesAndDeletesAskedBeforeTheFirstLoadWaitForIt) {
  std::vector<Chat> chats = saveThreeChats();
  // Ordered as the metas file lists them.
  const std::vector<std::string> listed{chats[0].id(), chats[1].id(), chats[2].id()};

  struct Case {
    const char* name;
    std::function<void(ChatHistory&, const Chat& added)> act;
    std::function<std::vector<std::string>(const Chat& added)> expected;
  };
  // Each act runs on a new store before its load has run, and the expected ids are what the store
  // lists once the load has finished.
  const Case cases[] = {
      {"save", [](ChatHistory& history, const Chat& added) { history.save(added); },
       [&](const Chat& added) {
         auto ids = listed;
         ids.push_back(added.id());
         return ids;
       }},
      {"save or discard",
       [](ChatHistory& history, const Chat& added) { history.saveOrDiscard(added, true); },
       [&](const Chat& added) {
         auto ids = listed;
         ids.push_back(added.id());
         return ids;
       }},
      {"delete", [&](ChatHistory& history, const Chat&) { history.deleteChat(chats[1].meta); },
       [&](const Chat&) {
         return std::vector<std::string>{listed[0], listed[2]};
       }},
      {"metas save", [](ChatHistory& history, const Chat&) { history.saveMetas(); },
       [&](const Chat&) { return listed; }},
      {"discard of a never-saved chat",
       [](ChatHistory& history, const Chat& added) {
         Chat empty = added;
         empty.messages.clear();
         history.saveOrDiscard(empty, true);
       },
       [&](const Chat&) { return listed; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chat added = sampleChat(500);
    auto history = startHistory();
    c.act(*history, added);  // before the main queue has run the load
    settle(*history);
    EXPECT_EQ(idsOf(history->metas().value()), c.expected(added));
    EXPECT_EQ(idsInMetasFile(), c.expected(added));
    // Put the three back for the next case.
    FileManager::writeAtomically(
        metasFile(), jsonData(Json(ChatMetaList{{chats[0].meta, chats[1].meta, chats[2].meta}})));
    FileManager::writeAtomically(chatFile(chats[1].id()), jsonData(Json(StoredChat{chats[1]})));
  }
  // No case may report an error, including those that ran before the first load.
  EXPECT_TRUE(reports.errors().empty());
}

}  // namespace
}  // namespace tz
