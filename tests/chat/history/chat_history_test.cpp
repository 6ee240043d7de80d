/*
 * Tests the chat history store over a real temporary data root. Each test starts a store with
 * startHistory, then issues saves, deletes and loads. It calls settle so that both the file work
 * and the main queue drain, and only then checks the in-memory metas, the chat and metas files on
 * disk, the user defaults and the recorded error reports. Starting a second store over the same
 * folder and defaults file plays the part of an app restart. The table-driven tests wipe the
 * documents folder before each case, so no case sees another's chat files.
 */
#include "chat/history/chat_history.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "tests/chat/history/history_fixture.h"

namespace tz {
namespace {

using testing::HistoryTest;
using testing::idsOf;
using testing::sampleChat;

using ChatHistoryTest = HistoryTest;

// The home chat is made lazily: the store lists nothing until homeChat is asked for, and the
// callback's chat is only checked after settle has run the queued work.
TEST_F(ChatHistoryTest, FirstLaunchStartsEmptyAndMakesAHomeChatWithoutWritingFiles) {
  auto history = startHistory();
  settle(*history);
  EXPECT_TRUE(history->metas().value().empty());
  EXPECT_TRUE(history->hasOnlyHomeChat());
  EXPECT_EQ(history->homeChatId().value(), std::nullopt);

  std::optional<Chat> home;
  history->homeChat([&](Chat chat) { home = std::move(chat); });
  settle(*history);
  ASSERT_TRUE(home.has_value());
  EXPECT_TRUE(isChatId(home->id()));
  EXPECT_EQ(home->messages, Message::openingMessages());
  EXPECT_FALSE(home->meta.message.has_value());
  EXPECT_TRUE(home->meta.source.isChat());
  EXPECT_LT(home->meta.createdDate, home->meta.modifiedDate);  // two reads of the clock
  EXPECT_EQ(history->homeChatId().value(), home->id());
  // The new home id reaches the defaults at once, even though no chat file is written for the
  // empty chat.
  EXPECT_EQ(defaults->string(ChatHistory::kHomeChatIdKey), home->id());
  // No chat folder exists at all, so making the home chat wrote neither a chat file nor the metas
  // file.
  EXPECT_FALSE(FileManager::fileExists(documents("chat")));
  EXPECT_TRUE(reports.errors().empty());
}

TEST_F(ChatHistoryTest, RestartKeepsHomeChatOrderAndDeletions) {
  std::string homeId, deletedId;
  std::vector<std::string> firstSaveOrder;
  {
    // The inner scope destroys this store before a second one is started over the same files,
    // which is how a restart is simulated.
    auto history = startHistory();
    settle(*history);
    Chat home;
    history->homeChat([&](Chat chat) { home = std::move(chat); });
    settle(*history);
    homeId = home.id();
    home.messages.push_back(testing::textMessage(Message::Role::user, "hello"));
    home.messages.push_back(testing::textMessage(Message::Role::model, "hi there"));
    // The meta preview is taken from the chat's messages; after a restart it reads back as the
    // user's "hello", not the model's reply.
    home.updateMetaMessage();
    // The chat has an exchange, so saveOrDiscard saves it.
    history->saveOrDiscard(home, true);
    settle(*history);

    Chat older = sampleChat(10), newest = sampleChat(30), middle = sampleChat(20),
         deleted = sampleChat(40);
    deletedId = deleted.id();
    // Saved in the date order 10, 30, 20, 40. The metas keep this save order, not the date order,
    // as firstSaveOrder shows.
    for (const Chat* chat : {&older, &newest, &middle, &deleted}) history->save(*chat);
    settle(*history);
    // Deleting removes both the meta and the chat file, so the deleted chat is absent from
    // firstSaveOrder and from disk.
    history->deleteChat(deleted.meta);
    settle(*history);
    ASSERT_FALSE(FileManager::fileExists(chatFile(deletedId)));
    firstSaveOrder = {homeId, older.id(), newest.id(), middle.id()};
    EXPECT_EQ(idsOf(history->metas().value()), firstSaveOrder);
  }

  auto history = startHistory();
  settle(*history);
  EXPECT_EQ(history->homeChatId().value(), homeId);
  EXPECT_EQ(idsOf(history->metas().value()), firstSaveOrder);
  // historyMetas leaves out the home chat and sorts the rest newest first, so the three others
  // come back as 30, 20, 10.
  auto listed = history->historyMetas();
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].id, firstSaveOrder[2]);  // modified 30
  EXPECT_EQ(listed[1].id, firstSaveOrder[3]);  // modified 20
  EXPECT_EQ(listed[2].id, firstSaveOrder[1]);  // modified 10
  EXPECT_FALSE(history->hasOnlyHomeChat());

  std::optional<Chat> home;
  history->homeChat([&](Chat chat) { home = std::move(chat); });
  bool deletedLoaded = true;
  // deletedLoaded starts true, so only a callback given no chat turns it false. A load that never
  // answered would also fail the check.
  history->loadChat(deletedId, [&](std::optional<Chat> chat) { deletedLoaded = chat.has_value(); });
  settle(*history);
  ASSERT_TRUE(home.has_value());
  EXPECT_EQ(home->id(), homeId);
  // Four messages: the opening messages plus the two added before the restart.
  ASSERT_EQ(home->messages.size(), 4u);
  EXPECT_EQ(home->messages[3].text, "hi there");
  ASSERT_TRUE(home->meta.message.has_value());
  EXPECT_EQ(home->meta.message->text, "hello");
  EXPECT_FALSE(deletedLoaded);
  EXPECT_FALSE(FileManager::fileExists(chatFile(deletedId)));
  EXPECT_TRUE(reports.errors().empty());
}

// Saving a chat whose id is already listed updates its meta where it stands.
TEST_F(ChatHistoryTest, SavingAgainReplacesTheMetaInPlaceAndRewritesBothFiles) {
  auto history = startHistory();
  Chat first = sampleChat(5), second = sampleChat(6);
  history->save(first);
  history->save(second);
  settle(*history);

  first.messages.push_back(testing::textMessage(Message::Role::user, "more"));
  first.meta.modifiedDate = Date::fromReferenceDate(50);
  history->save(first);
  settle(*history);

  auto metas = history->metas().value();
  ASSERT_EQ(idsOf(metas), (std::vector<std::string>{first.id(), second.id()}));
  EXPECT_EQ(metas[0].modifiedDate, Date::fromReferenceDate(50));
  EXPECT_EQ(idsInMetasFile(), idsOf(metas));
  Json stored = parseJson(FileManager::readData(chatFile(first.id())));
  EXPECT_EQ(stored["messages"].size(), 3u);
}

TEST_F(ChatHistoryTest, SaveOrDiscardSavesDeletesOrLeavesAlone) {
  // Each case says whether the chat was saved first, whether it still has its exchange and which
  // flag is passed. It then gives what must be listed and what must exist on disk afterwards.
  struct Case {
    const char* name;
    bool savedBefore;
    bool exchange;
    bool removeIfEmpty;
    bool listedAfter;
    bool fileAfter;
    bool metasFileAfter;
  };
  const Case cases[] = {
      {"exchange is saved", false, true, true, true, true, true},
      {"exchange is saved whatever the flag", false, true, false, true, true, true},
      {"saved chat that lost its exchange is removed", true, false, true, false, false, true},
      {"never-saved empty chat is discarded, nothing written", false, false, true, false, false,
       false},
      {"empty chat without removal changes nothing", false, false, false, false, false, false},
      {"saved chat without removal stays", true, false, false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty documents folder, as on first launch. The defaults file sits
    // outside that folder.
    std::filesystem::remove_all(documents(""));
    auto history = startHistory();
    settle(*history);
    Chat chat = sampleChat(1);
    if (c.savedBefore) {
      history->save(chat);
      settle(*history);
    }
    // Dropping the model's answer leaves only the question, so the chat has no exchange.
    if (!c.exchange) chat.messages.pop_back();  // the answer is being regenerated
    history->saveOrDiscard(chat, c.removeIfEmpty);
    // saveOrDiscard only queues its work, so the list is unchanged until settle runs the main
    // queue.
    EXPECT_EQ(idsOf(history->metas().value()).size(), c.savedBefore ? 1u : 0u)
        << "nothing happens before the main queue runs";
    settle(*history);
    EXPECT_EQ(idsOf(history->metas().value()).size(), c.listedAfter ? 1u : 0u);
    EXPECT_EQ(FileManager::fileExists(chatFile(chat.id())), c.fileAfter);
    EXPECT_EQ(FileManager::fileExists(metasFile()), c.metasFileAfter);
    // A removal still rewrites the metas file, here as an empty list, so whenever it exists it
    // must match the store's list.
    if (c.metasFileAfter) {
      EXPECT_EQ(idsInMetasFile(), idsOf(history->metas().value()));
    }
  }
  EXPECT_TRUE(reports.errors().empty());
}

TEST_F(ChatHistoryTest, HomeChatAndHistoryListing) {
  // Each case saves chats with the given modified dates (in that order) and
  // makes the chat at `home` the home chat (-1: no home chat id).
  struct Case {
    const char* name;
    std::vector<double> modified;
    int home;
    bool onlyHome;
    std::vector<int> listed;  // indexes into `modified`, in the expected order
  };
  // In the last case the three chats dated 7 are listed as 0, 2, 3, in save order, so the sort
  // keeps equal dates stable. The home chat (index 1) is left out.
  const Case cases[] = {
      {"nothing saved, no home", {}, -1, true, {}},
      {"only the home chat", {5}, 0, true, {}},
      {"a chat but no home id", {5}, -1, false, {0}},
      {"newest first, home left out", {10, 30, 20, 40}, 3, false, {1, 2, 0}},
      {"equal dates keep their order", {7, 9, 7, 7}, 1, false, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(documents(""));
    auto history = startHistory();
    settle(*history);
    std::vector<Chat> chats;
    for (double modified : c.modified) chats.push_back(sampleChat(modified));
    for (const Chat& chat : chats) history->save(chat);
    settle(*history);
    // The home id is read only when a store starts, so it is written to the defaults and a new
    // store is started. Assigning history destroys the old one first.
    if (c.home >= 0) {
      // Taking the id of a stored chat through the defaults, as after a restart.
      defaults->set(ChatHistory::kHomeChatIdKey, PropertyListValue(chats[c.home].id()));
      history = startHistory();
      settle(*history);
    }
    // With nothing saved there is no chat besides a home chat, so onlyHome is true. A chat without
    // a home id counts as an ordinary chat.
    EXPECT_EQ(history->hasOnlyHomeChat(), c.onlyHome);
    std::vector<std::string> expected;
    for (int index : c.listed) expected.push_back(chats[index].id());
    EXPECT_EQ(idsOf(history->historyMetas()), expected);
  }
}

TEST_F(ChatHistoryTest, NewHomeChatListsThePreviousOne) {
  auto history = startHistory();
  settle(*history);
  Chat home;
  history->homeChat([&](Chat chat) { home = std::move(chat); });
  settle(*history);
  home.messages.push_back(testing::textMessage(Message::Role::user, "q"));
  home.messages.push_back(testing::textMessage(Message::Role::model, "a"));
  // homeChat already stored this chat's id as the home id, so saving it keeps it out of the
  // history listing.
  history->save(home);
  settle(*history);
  EXPECT_TRUE(history->historyMetas().empty());
  EXPECT_TRUE(history->hasOnlyHomeChat());

  // newHomeChat answers synchronously. The home id and the listing change before any settle, and
  // the previous home chat now appears in the history.
  Chat fresh = history->newHomeChat();
  EXPECT_NE(fresh.id(), home.id());
  EXPECT_EQ(fresh.messages, Message::openingMessages());
  EXPECT_EQ(history->homeChatId().value(), fresh.id());
  EXPECT_EQ(idsOf(history->historyMetas()), std::vector<std::string>{home.id()});
  EXPECT_EQ(idsOf(history->metas().value()), std::vector<std::string>{home.id()});
  EXPECT_FALSE(history->hasOnlyHomeChat());
  settle(*history);
  EXPECT_FALSE(FileManager::fileExists(chatFile(fresh.id())));
  // The empty new chat writes nothing, its id included; its first save stores both.
  EXPECT_EQ(defaults->string(ChatHistory::kHomeChatIdKey), home.id());
  fresh.messages.push_back(testing::textMessage(Message::Role::user, "q"));
  fresh.messages.push_back(testing::textMessage(Message::Role::model, "a"));
  history->save(fresh);
  settle(*history);
  // Only the first save of the new home chat moves the stored home id to it.
  EXPECT_EQ(defaults->string(ChatHistory::kHomeChatIdKey), fresh.id());
  EXPECT_TRUE(FileManager::fileExists(chatFile(fresh.id())));
}

TEST_F(ChatHistoryTest, HomeChatWhoseFileIsGoneStartsAgainWithTheSameId) {
  auto history = startHistory();
  Chat home = sampleChat(3);
  history->save(home);
  settle(*history);
  defaults->set(ChatHistory::kHomeChatIdKey, PropertyListValue(home.id()));
  // The file is removed behind the store's back while the defaults still name it as home.
  std::filesystem::remove(chatFile(home.id()));

  history = startHistory();
  std::optional<Chat> loaded;
  // The missing file is not an error: homeChat gives a fresh chat with the opening messages under
  // the remembered id, and no report is recorded.
  history->homeChat([&](Chat chat) { loaded = std::move(chat); });
  settle(*history);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->id(), home.id());
  EXPECT_EQ(loaded->messages, Message::openingMessages());
  EXPECT_EQ(history->homeChatId().value(), home.id());
  EXPECT_TRUE(reports.errors().empty());
}

TEST_F(ChatHistoryTest, ChangesAreAnnouncedBeforeTheyAreStored) {
  auto history = startHistory();
  settle(*history);
  std::vector<std::size_t> seenWhenAnnounced;
  std::vector<std::size_t> published;
  // The will-change sink reads metas while the change is being announced. It sees 0, the list
  // before the save.
  auto willChange = history->objectWillChange().sink(
      [&](Void) { seenWhenAnnounced.push_back(history->metas().value().size()); });
  auto values = history->metas().publisher().sink(
      [&](const std::vector<Chat::Meta>& metas) { published.push_back(metas.size()); });
  history->save(sampleChat(1));
  settle(*history);
  ASSERT_FALSE(seenWhenAnnounced.empty());
  EXPECT_EQ(seenWhenAnnounced.front(), 0u);  // the old list while announcing
  // The first 0 is the empty list the store held when the sink subscribed; the 1 follows the save.
  EXPECT_EQ(published, (std::vector<std::size_t>{0, 1}));
}

TEST_F(ChatHistoryTest, ManySavesInARowEndWithTheNewestListOnDisk) {
  auto history = startHistory();
  settle(*history);
  std::vector<Chat> chats;
  // Twenty-four chats dated 0 to 23 are saved, then every third one (eight chats: 0, 3, …, 21) is
  // saved again. Re-saves keep each chat's place, so the list stays in first-save order.
  for (int i = 0; i < 24; ++i) chats.push_back(sampleChat(i));
  for (const Chat& chat : chats) history->saveOrDiscard(chat, true);
  for (int i = 0; i < 24; i += 3) history->saveOrDiscard(chats[i], true);  // again, interleaved
  settle(*history);
  EXPECT_EQ(idsOf(history->metas().value()), idsOf([&] {
              std::vector<Chat::Meta> metas;
              for (const Chat& chat : chats) metas.push_back(chat.meta);
              return metas;
            }()));
  // Many writes are queued back to back, and the metas file that ends up on disk still matches the
  // final list.
  EXPECT_EQ(idsInMetasFile(), idsOf(history->metas().value()));
}

TEST_F(ChatHistoryTest, FailedWritesAreReportedAndTheListStillChanges) {
  Files failing = Files::live();
  // Every write throws, so neither the chat nor the metas file can be stored.
  failing.writeData = [](const Data&, const URLRepresantable&) {
    throw Error::described("Test.Disk", 28, "No space left on device");
  };
  auto history = startHistory(failing);
  settle(*history);
  Chat chat = sampleChat(1);
  history->save(chat);
  settle(*history);
  // A failed write does not undo the in-memory change; the chat is still listed.
  EXPECT_EQ(idsOf(history->metas().value()), std::vector<std::string>{chat.id()});
  EXPECT_EQ(reportsStartingWith("Failed To Write To:"), 2u);  // the chat, then the metas
  EXPECT_FALSE(FileManager::fileExists(chatFile(chat.id())));
}

TEST_F(ChatHistoryTest, TextThatIsNotUtf8CostsNoChatAndStopsNoLaterWrite) {
  auto history = startHistory();
  settle(*history);
  Chat pasted = sampleChat(1);
  // The pasted text is not valid UTF-8. The meta preview is given the same text so that both
  // stored copies carry it.
  pasted.messages[0].text = "pasted caf\xE9";
  pasted.meta.message->text = pasted.messages[0].text;
  const Chat later = sampleChat(2);
  history->save(pasted);
  history->save(later);
  settle(*history);
  EXPECT_TRUE(FileManager::fileExists(chatFile(pasted.id())));
  EXPECT_TRUE(FileManager::fileExists(chatFile(later.id())));
  EXPECT_EQ(idsInMetasFile(), (std::vector<std::string>{pasted.id(), later.id()}));
  // Encoding the invalid text neither failed the chat's write nor blocked the later chat or the
  // metas file.
  EXPECT_EQ(reportsStartingWith("Failed To Write"), 0u);

  // After a restart both are listed and the text reads back repaired.
  history.reset();
  // The previous store is destroyed before this one starts over the same files.
  history = startHistory();
  settle(*history);
  EXPECT_EQ(idsOf(history->historyMetas()), (std::vector<std::string>{later.id(), pasted.id()}));
  std::optional<Chat> loaded;
  history->loadChat(pasted.id(), [&](std::optional<Chat> chat) { loaded = std::move(chat); });
  settle(*history);
  ASSERT_TRUE(loaded);
  // On loading, the byte that was not UTF-8 is replaced, in both the message text and the meta
  // preview.
  EXPECT_EQ(loaded->messages[0].text, "pasted caf\xEF\xBF\xBD");
  EXPECT_EQ(loaded->meta.message->text, "pasted caf\xEF\xBF\xBD");
}

// At exit the writes started so far are waited for, not a chat still being
// read (a long chat opened just before): the read holds up nothing.
TEST_F(ChatHistoryTest, WaitingForWritesLeavesAChatStillBeingReadAlone) {
  // The gate holds a read of one chat on the file thread. It lets the test check that
  // waitForWrites returns while that read is still parked.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    bool reading = false;
    bool gaveUp = false;  // a guard against a hang: the read went on unreleased
  };
  auto gate = std::make_shared<Gate>();
  const Chat opened = sampleChat(1);
  Files files = Files::live();
  const auto readLive = files.readData;
  // Only the opened chat's reads wait at the gate.
  files.readData = [gate, readLive, id = opened.id()](const URLRepresantable& key) {
    std::unique_lock lock(gate->mutex);
    // Only reads made while the gate is closed, and only of the opened chat's file, are held.
    // Earlier saves and startup reads pass straight through.
    if (gate->closed && key.localPath().filename() == id) {
      gate->reading = true;
      gate->changed.notify_all();
      // wait_for releases the mutex while waiting. It returns false only if the gate is still
      // closed after a minute, which is recorded as gaveUp.
      gate->gaveUp =
          !gate->changed.wait_for(lock, std::chrono::minutes(1), [&] { return !gate->closed; });
    }
    return readLive(key);
  };
  auto history = startHistory(files);
  settle(*history);
  history->save(opened);
  settle(*history);

  {
    std::lock_guard lock(gate->mutex);
    // The gate closes only after the opened chat is saved, so just the load below is caught.
    gate->closed = true;
  }
  const Chat saved = sampleChat(2);
  history->save(saved);
  // The load reaches the gate on the file thread and waits there.
  history->loadChat(opened.id(), [](std::optional<Chat>) {});
  // If waitForWrites waited for the parked read, it would return only after the minute-long
  // wait_for gave up, leaving gaveUp true.
  history->waitForWrites();
  {
    std::unique_lock lock(gate->mutex);
    // The test waits until the read is really at the gate before judging gaveUp, so a slow file
    // thread cannot pass the check by accident.
    gate->changed.wait(lock, [&] { return gate->reading; });
    EXPECT_FALSE(gate->gaveUp) << "the writes were waited for with the read";
    // The write queued before the load is finished by the time waitForWrites returns.
    EXPECT_TRUE(FileManager::fileExists(chatFile(saved.id())));
    gate->closed = false;
  }
  // Opening the gate and notifying releases the held read; settle then lets the load complete
  // before teardown.
  gate->changed.notify_all();
  settle(*history);
}

}  // namespace
}  // namespace tz
